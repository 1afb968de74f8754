// SPDX-FileCopyrightText: 2026 kurstest developers
// SPDX-License-Identifier: GPL-3.0-or-later

/*
 * Writes the window background of kurstest: a light grey, fine linen-like
 * grain made of one small tile repeated, so dark text and the white answer
 * areas drawn over it stay easy to read.
 *
 * Output: 689x449 baseline JPEG, greyscale (one component): the picture has
 * no colour, and a grey JPEG decodes to a third of the memory in about two
 * thirds of the time.  The tile comes from a fixed pseudo-random seed, so
 * every run gives the same picture.
 *
 * Build: cc -O2 make_background.c -ljpeg    Use: ./a.out background.jpg
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <jpeglib.h>

enum { WIDTH = 689, HEIGHT = 449, TILE = 32 };

/* Grey levels stay within this band: light, but visibly not white. */
enum { LEVEL_MIN = 200, LEVEL_MAX = 225, LEVEL_MID = 212 };

static uint32_t rng_state = 0x6b757273u; /* fixed seed: reproducible output */

/* xorshift32: small, portable, same sequence everywhere (unlike rand()). */
static uint32_t next_random(void)
{
    uint32_t x = rng_state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return rng_state = x;
}

/* Uniform in [-1, 1]. */
static double random_unit(void)
{
    return (next_random() >> 8) / (double)(1u << 23) - 1.0;
}

static int wrap(int i)
{
    return (i % TILE + TILE) % TILE;
}

/*
 * The tile is built on a torus (all neighbours wrap around) so its edges
 * meet without a seam when repeated: fine grain from blurred noise, plus
 * faint row and column variations that read as woven threads.
 */
static void make_tile(unsigned char tile[TILE][TILE])
{
    double noise[TILE][TILE], rows[TILE], cols[TILE];
    double grain[TILE][TILE], row_soft[TILE], col_soft[TILE];

    for (int y = 0; y < TILE; y++)
        for (int x = 0; x < TILE; x++)
            noise[y][x] = random_unit();
    for (int i = 0; i < TILE; i++) {
        rows[i] = random_unit();
        cols[i] = random_unit();
    }

    /* 3x3 weighted blur: keeps the grain fine but takes off the harsh edge. */
    for (int y = 0; y < TILE; y++)
        for (int x = 0; x < TILE; x++) {
            double sum = 0.0;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    int w = (dx == 0 ? 2 : 1) * (dy == 0 ? 2 : 1);
                    sum += w * noise[wrap(y + dy)][wrap(x + dx)];
                }
            grain[y][x] = sum / 16.0;
        }
    for (int i = 0; i < TILE; i++) {
        row_soft[i] = (rows[wrap(i - 1)] + 2 * rows[i] + rows[wrap(i + 1)]) / 4.0;
        col_soft[i] = (cols[wrap(i - 1)] + 2 * cols[i] + cols[wrap(i + 1)]) / 4.0;
    }

    for (int y = 0; y < TILE; y++)
        for (int x = 0; x < TILE; x++) {
            double v = LEVEL_MID + 16.0 * grain[y][x] + 5.0 * row_soft[y] +
                       5.0 * col_soft[x];
            int level = (int)(v + 0.5);
            if (level < LEVEL_MIN)
                level = LEVEL_MIN;
            if (level > LEVEL_MAX)
                level = LEVEL_MAX;
            tile[y][x] = (unsigned char)level;
        }
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
        return 2;
    }
    FILE *out = fopen(argv[1], "wb");
    if (!out) {
        perror(argv[1]);
        return 1;
    }

    static unsigned char tile[TILE][TILE];
    make_tile(tile);

    struct jpeg_compress_struct cinfo;
    struct jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);

    cinfo.image_width = WIDTH;
    cinfo.image_height = HEIGHT;
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo); /* baseline Huffman, not progressive */
    jpeg_set_quality(&cinfo, 90, TRUE);

    jpeg_start_compress(&cinfo, TRUE);

    static unsigned char row[WIDTH];
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = cinfo.next_scanline;
        for (int x = 0; x < WIDTH; x++)
            row[x] = tile[y % TILE][x % TILE];
        JSAMPROW rows[1] = { row };
        jpeg_write_scanlines(&cinfo, rows, 1);
    }

    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (fclose(out) != 0) {
        perror(argv[1]);
        return 1;
    }
    return 0;
}
