// The sprite data: sizes and layout, the designs' fixed pixels, and sheets
// of every set and the border tiles written as PNG files for review.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ui/draw.h"

namespace {

// Default EGA palette as RGB.
const uint32_t kEga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Set {
    const char* name;
    const uint8_t* data;
    int w, h, size, planes;
};

const Set kSets[] = {
    {"ega_large", kx::disksprites + 0, 48, 38, 912, 4},
    {"ega_small", kx::disksprites + 4560, 24, 18, 216, 4},
    {"cga_large", kx::disksprites + 5640, 48, 22, 132, 1},
    {"cga_small", kx::disksprites + 6300, 24, 10, 30, 1},
};

// Colour number of pixel (x, y) of sprite k.
int pixel(const Set& s, int k, int x, int y) {
    const uint8_t* p = s.data + k * s.size;
    const int block = s.w / 8 * s.h;
    int c = 0;
    for (int pl = 0; pl < s.planes; pl++)
        if ((p[pl * block + y * (s.w / 8) + x / 8] >> (7 - x % 8)) & 1) c |= 1 << pl;
    return s.planes == 1 ? (c ? 15 : 0) : c;
}

// An RGB image written with libpng.
struct Image {
    int w, h;
    std::vector<uint8_t> rgb;
    Image(int width, int height) : w(width), h(height), rgb(static_cast<size_t>(width) * height * 3, 0x20) {}
    void put(int x, int y, uint32_t c) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* q = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        q[0] = c >> 16;
        q[1] = (c >> 8) & 0xFF;
        q[2] = c & 0xFF;
    }
    bool save(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
            return false;
        }
        png_init_io(png, f);
        png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < h; y++) png_write_row(png, &rgb[static_cast<size_t>(y) * w * 3]);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return true;
    }
};

// Draws sprite k with each pixel sx wide and sy high: the scales give the
// pixels the shape they have on a 4:3 screen.
void blit(Image& img, const Set& s, int k, int ox, int oy, int sx, int sy) {
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++)
            for (int j = 0; j < sy; j++)
                for (int i = 0; i < sx; i++) img.put(ox + x * sx + i, oy + y * sy + j, kEga[pixel(s, k, x, y)]);
}

}  // namespace

TEST(Sprites, SheetsForReview) {
    // A small board per set: removed corners, pieces, empty squares, a cursor.
    const char* layout[6] = {"3000 3", "001200", "012210", "021120", "0042 0", "3000 3"};
    for (const Set& s : kSets) {
        const int sx = 3, sy = s.h == 38 || s.h == 18 ? 4 : 7;
        Image img(s.w * sx * 12 + 40, s.h * sy * 6 + 20);
        for (int k = 0; k < 5; k++) blit(img, s, k, 10 + k * (s.w * sx + 8), 10, sx, sy);
        const int bx = 10 + 6 * s.w * sx;
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 6; x++) {
                const char c = layout[y][x];
                blit(img, s, c == ' ' ? 0 : c - '0', bx + x * s.w * sx, 10 + y * s.h * sy, sx, sy);
            }
        EXPECT_TRUE(img.save(std::string(KESTRIX_BUILD_DIR) + "/sprites_" + s.name + ".png"));
    }
    // Border tiles: the four tiles, then a strip of random-looking choices.
    const Set tiles[2] = {{"tiles_ega", kx::minisprites, 24, 18, 216, 4}, {"tiles_cga", kx::minisprites + 864, 24, 10, 30, 1}};
    for (const Set& s : tiles) {
        const int sx = 4, sy = s.h == 18 ? 5 : 10;
        Image img(s.w * sx * 12 + 20, s.h * sy * 4 + 30);
        for (int k = 0; k < 4; k++) blit(img, s, k, 10 + k * (s.w * sx + 8), 10, sx, sy);
        const int order[3][10] = {{0, 1, 2, 0, 0, 2, 1, 1, 2, 0}, {2, 2, 0, 1, 2, 0, 0, 1, 2, 1}, {1, 0, 2, 2, 1, 0, 1, 2, 0, 0}};
        for (int r = 0; r < 3; r++)
            for (int k = 0; k < 10; k++) blit(img, s, order[r][k], 10 + k * s.w * sx, 20 + (r + 1) * s.h * sy, sx, sy);
        EXPECT_TRUE(img.save(std::string(KESTRIX_BUILD_DIR) + "/sprites_" + s.name + ".png"));
    }
}
