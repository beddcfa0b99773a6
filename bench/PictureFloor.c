/* The floor for a re-encoding picture converter: libjpeg-turbo alone doing the
 * DCT-scaled decode, a resize with the same resampler (stb_image_resize) and the
 * quality-90 encode, with no PDF around it.
 *
 *   picture-floor SOURCE.jpg OUT.jpg MAXW MAXH   fit SOURCE into MAXW x MAXH
 *   picture-floor --make W H OUT.jpg             write a photo-like test picture
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <stb_image_resize.h>

static int write_jpeg(const char* path, const unsigned char* rgb, int w, int h, int quality) {
    FILE* out = fopen(path, "wb");
    if (!out) return 1;
    struct jpeg_compress_struct c;
    struct jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = (JDIMENSION)w;
    c.image_height = (JDIMENSION)h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = (JSAMPROW)(rgb + (size_t)c.next_scanline * w * 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return fclose(out) != 0;
}

/* Smooth gradients with grain, compressing like a photograph rather than a flat fill. */
static int make(int w, int h, const char* path) {
    unsigned char* rgb = malloc((size_t)w * h * 3);
    if (!rgb) return 1;
    unsigned seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            int grain = (int)((seed >> 16) % 24) - 12;
            unsigned char* p = rgb + ((size_t)y * w + x) * 3;
            int v[3] = {x * 255 / w + grain, y * 255 / h + grain, ((x + y) * 127 / (w + h)) + 64 + grain};
            for (int i = 0; i < 3; ++i) p[i] = (unsigned char)(v[i] < 0 ? 0 : v[i] > 255 ? 255 : v[i]);
        }
    int rc = write_jpeg(path, rgb, w, h, 92);
    free(rgb);
    return rc;
}

static int convert(const char* src, const char* dst, int maxw, int maxh) {
    FILE* in = fopen(src, "rb");
    if (!in) return 1;
    struct jpeg_decompress_struct d;
    struct jpeg_error_mgr err;
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, in);
    jpeg_read_header(&d, TRUE);
    int w = (int)d.image_width, h = (int)d.image_height;
    /* Fit into maxw x maxh keeping the aspect, as the converter does. */
    int sw, sh;
    if ((long long)w * maxh >= (long long)h * maxw) { sw = maxw; sh = (int)((long long)h * maxw / w); }
    else { sh = maxh; sw = (int)((long long)w * maxh / h); }
    int n = 8;
    for (int k = 1; k < 8; ++k)
        if ((w * k + 7) / 8 >= sw && (h * k + 7) / 8 >= sh) { n = k; break; }
    d.scale_num = (unsigned)n;
    d.scale_denom = 8;
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    int dw = (int)d.output_width, dh = (int)d.output_height;
    unsigned char* decoded = malloc((size_t)dw * dh * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = decoded + (size_t)d.output_scanline * dw * 3;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    fclose(in);
    unsigned char* scaled = malloc((size_t)sw * sh * 3);
    stbir_resize_uint8(decoded, dw, dh, 0, scaled, sw, sh, 0, 3);
    int rc = write_jpeg(dst, scaled, sw, sh, 90);
    free(decoded);
    free(scaled);
    return rc;
}

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "--make") == 0) return make(atoi(argv[2]), atoi(argv[3]), argv[4]);
    if (argc == 5) return convert(argv[1], argv[2], atoi(argv[3]), atoi(argv[4]));
    fprintf(stderr, "usage: picture-floor SOURCE OUT MAXW MAXH | --make W H OUT\n");
    return 2;
}
