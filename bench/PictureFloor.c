// SPDX-License-Identifier: GPL-3.0-or-later
/* The floor for a re-encoding picture converter: libjpeg-turbo alone doing the
 * DCT-scaled decode, a resize with the same resampler (stb_image_resize) and the
 * quality-90 encode, with no PDF around it.
 *
 *   picture-floor SOURCE.jpg OUT.jpg MAXW MAXH   fit SOURCE into MAXW x MAXH
 *   picture-floor --make W H OUT.jpg             write a photo-like test picture
 *   picture-floor --make-gray W H OUT.jpg        the same in one component
 *
 * A one-component source stays one component, as the converter keeps it.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <stb_image_resize.h>

static int write_jpeg(const char* Path, const unsigned char* Rgb, int W, int H, int Channels, int Quality) {
    FILE* Out = fopen(Path, "wb");
    if (!Out) return 1;
    struct jpeg_compress_struct C;
    struct jpeg_error_mgr Err;
    C.err = jpeg_std_error(&Err);
    jpeg_create_compress(&C);
    jpeg_stdio_dest(&C, Out);
    C.image_width = (JDIMENSION)W;
    C.image_height = (JDIMENSION)H;
    C.input_components = Channels;
    C.in_color_space = Channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&C);
    jpeg_set_quality(&C, Quality, TRUE);
    jpeg_start_compress(&C, TRUE);
    while (C.next_scanline < C.image_height) {
        JSAMPROW Row = (JSAMPROW)(Rgb + (size_t)C.next_scanline * W * Channels);
        jpeg_write_scanlines(&C, &Row, 1);
    }
    jpeg_finish_compress(&C);
    jpeg_destroy_compress(&C);
    return fclose(Out) != 0;
}

/* Smooth gradients with grain, compressing like a photograph rather than a flat fill. */
static int make(int W, int H, int Channels, const char* Path) {
    unsigned char* Rgb = malloc((size_t)W * H * 3);
    if (!Rgb) return 1;
    unsigned Seed = 12345;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            Seed = Seed * 1103515245u + 12345u;
            int Grain = (int)((Seed >> 16) % 24) - 12;
            unsigned char* P = Rgb + ((size_t)Y * W + X) * Channels;
            int V[3] = {X * 255 / W + Grain, Y * 255 / H + Grain, ((X + Y) * 127 / (W + H)) + 64 + Grain};
            for (int I = 0; I < Channels; ++I) P[I] = (unsigned char)(V[I] < 0 ? 0 : V[I] > 255 ? 255 : V[I]);
        }
    int Rc = write_jpeg(Path, Rgb, W, H, Channels, 92);
    free(Rgb);
    return Rc;
}

static int convert(const char* Src, const char* Dst, int Maxw, int Maxh) {
    FILE* In = fopen(Src, "rb");
    if (!In) return 1;
    struct jpeg_decompress_struct D;
    struct jpeg_error_mgr Err;
    D.err = jpeg_std_error(&Err);
    jpeg_create_decompress(&D);
    jpeg_stdio_src(&D, In);
    jpeg_read_header(&D, TRUE);
    int W = (int)D.image_width, H = (int)D.image_height;
    /* Fit into maxw x maxh keeping the aspect, as the converter does. */
    int Sw, Sh;
    if ((long long)W * Maxh >= (long long)H * Maxw) {
        Sw = Maxw;
        Sh = (int)((long long)H * Maxw / W);
    } else {
        Sh = Maxh;
        Sw = (int)((long long)W * Maxh / H);
    }
    int N = 8;
    for (int K = 1; K < 8; ++K)
        if ((W * K + 7) / 8 >= Sw && (H * K + 7) / 8 >= Sh) {
            N = K;
            break;
        }
    D.scale_num = (unsigned)N;
    D.scale_denom = 8;
    const int Channels = D.num_components == 1 ? 1 : 3;
    D.out_color_space = Channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&D);
    int Dw = (int)D.output_width, Dh = (int)D.output_height;
    unsigned char* Decoded = malloc((size_t)Dw * Dh * Channels);
    while (D.output_scanline < D.output_height) {
        JSAMPROW Row = Decoded + (size_t)D.output_scanline * Dw * Channels;
        jpeg_read_scanlines(&D, &Row, 1);
    }
    jpeg_finish_decompress(&D);
    jpeg_destroy_decompress(&D);
    fclose(In);
    unsigned char* Scaled = malloc((size_t)Sw * Sh * Channels);
    stbir_resize_uint8(Decoded, Dw, Dh, 0, Scaled, Sw, Sh, 0, Channels);
    int Rc = write_jpeg(Dst, Scaled, Sw, Sh, Channels, 90);
    free(Decoded);
    free(Scaled);
    return Rc;
}

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "--make") == 0) return make(atoi(argv[2]), atoi(argv[3]), 3, argv[4]);
    if (argc == 5 && strcmp(argv[1], "--make-gray") == 0) return make(atoi(argv[2]), atoi(argv[3]), 1, argv[4]);
    if (argc == 5) return convert(argv[1], argv[2], atoi(argv[3]), atoi(argv[4]));
    fprintf(stderr, "usage: picture-floor SOURCE OUT MAXW MAXH | --make W H OUT | --make-gray W H OUT\n");
    return 2;
}
