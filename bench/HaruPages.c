// SPDX-License-Identifier: GPL-3.0-or-later
/* libHaru writing the same pages as pdf-writer-bench, for a side-by-side figure.
 * Usage: haru-pages shared|distinct PAGES FOLDER OUTPUT
 *   shared:   every page places FOLDER/shared.jpg (loaded once)
 *   distinct: page i places FOLDER/distinct-i.jpg (i from 0)
 * Content streams are left uncompressed, as our writer leaves them. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <hpdf.h>

static void OnError(HPDF_STATUS Error, HPDF_STATUS Detail, void* Data) {
    (void)Data;
    fprintf(stderr, "libHaru error 0x%04X, detail %u\n", (unsigned)Error, (unsigned)Detail);
    exit(1);
}

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s shared|distinct PAGES FOLDER OUTPUT\n", argv[0]);
        return 2;
    }
    const int Shared = strcmp(argv[1], "shared") == 0;
    const int Pages = atoi(argv[2]);
    const char* Folder = argv[3];
    char Path[4096];

    HPDF_Doc Pdf = HPDF_New(OnError, NULL);
    if (!Pdf) return 1;
    HPDF_SetCompressionMode(Pdf, HPDF_COMP_NONE);
    HPDF_Image Image = NULL;
    if (Shared) {
        snprintf(Path, sizeof Path, "%s/shared.jpg", Folder);
        Image = HPDF_LoadJpegImageFromFile(Pdf, Path);
    }
    for (int I = 0; I < Pages; ++I) {
        HPDF_Page Page = HPDF_AddPage(Pdf);
        HPDF_Page_SetSize(Page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
        if (!Shared) {
            snprintf(Path, sizeof Path, "%s/distinct-%d.jpg", Folder, I);
            Image = HPDF_LoadJpegImageFromFile(Pdf, Path);
        }
        HPDF_Page_DrawImage(Page, Image, 0, 0, 595, 842);
    }
    HPDF_SaveToFile(Pdf, argv[4]);
    HPDF_Free(Pdf);
    return 0;
}
