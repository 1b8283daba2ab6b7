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

namespace {

const Set& set(const char* name) {
    for (const Set& s : kSets)
        if (std::string(s.name) == name) return s;
    return kSets[0];
}

struct Box {
    int x0 = 99, y0 = 99, x1 = -1, y1 = -1;
    void add(int x, int y) {
        if (x < x0) x0 = x;
        if (y < y0) y0 = y;
        if (x > x1) x1 = x;
        if (y > y1) y1 = y;
    }
};

}  // namespace

TEST(Sprites, SetsFillTheirSlotsAndLeaveTheSpareBytes) {
    // The last sprite of each set has something in its last plane block, and
    // the spare bytes after the sets stay clear.
    for (const Set& s : kSets) {
        const uint8_t* cursor = s.data + 4 * s.size;
        const int block = s.w / 8 * s.h;
        int lit = 0;
        for (int i = (s.planes - 1) * block; i < s.planes * block; i++) lit += cursor[i] != 0;
        EXPECT_GT(lit, 0) << s.name;
    }
    EXPECT_EQ(kx::disksprites[6450], 0);
    EXPECT_EQ(kx::minisprites[984], 0);
}

TEST(Sprites, LargeEmptySquareIsTheBevelWithItsRing) {
    const Set& s = set("ega_large");
    for (int x = 0; x < 48; x++) {
        EXPECT_EQ(pixel(s, 0, x, 0), x < 47 ? 7 : 0) << x;
        EXPECT_EQ(pixel(s, 0, x, 37), 0) << x;
    }
    const char* ring[4] = {".00.", "0..0", "0..0", ".00."};
    for (int y = 1; y <= 36; y++)
        for (int x = 0; x < 48; x++) {
            int want = x == 0 ? 7 : x == 47 ? 0 : 8;
            if (y >= 17 && y <= 20 && x >= 22 && x <= 25 && ring[y - 17][x - 22] == '0') want = 0;
            ASSERT_EQ(pixel(s, 0, x, y), want) << x << "," << y;
        }
}

TEST(Sprites, DiscsSitWhereTheDesignPutsThemAndLookRound) {
    // Pixel height over width as shown on a 4:3 screen.
    struct Case {
        const char* set;
        int sprite, body, light;
        double aspect;
    } cases[] = {
        {"ega_large", 1, 7, 15, 1.3714},
        {"ega_large", 2, 9, 15, 1.3714},
        {"ega_small", 1, 7, 15, 1.3714},
        {"ega_small", 2, 9, 11, 1.3714},
    };
    for (const Case& c : cases) {
        const Set& s = set(c.set);
        Box body, shadow;
        int lights = 0;
        // Inside the frame: the light edges share the disc's grey.
        for (int y = 1; y < s.h - 1; y++)
            for (int x = 1; x < s.w - 1; x++) {
                const int p = pixel(s, c.sprite, x, y);
                if (p == c.body || p == c.light) body.add(x, y);
                if (p == 0) shadow.add(x, y);
                lights += p == c.light;
            }
        const double w = body.x1 - body.x0 + 1, h = (body.y1 - body.y0 + 1) * c.aspect;
        EXPECT_NEAR(w / h, 1.0, 0.08) << c.set << " " << c.sprite;
        EXPECT_GT(lights, 0) << c.set << " " << c.sprite;
        EXPECT_GT(shadow.x1, body.x1) << c.set << " " << c.sprite;
        if (s.w == 48) {
            EXPECT_EQ(body.x0, 7);
            EXPECT_EQ(body.x1, 40);
            EXPECT_EQ(body.y0, 6);
            EXPECT_EQ(body.y1, 31);
            EXPECT_EQ(shadow.x1, 43);
            EXPECT_EQ(lights, 4);
            for (int y = 0; y < s.h; y++)
                for (int x = 0; x < s.w; x++)
                    if (pixel(s, c.sprite, x, y) == 15) {
                        EXPECT_TRUE(y >= 16 && y <= 21 && x >= 14 && x <= 15) << x << "," << y;
                    }
        }
    }
    // CGA: the disc is the run of white wider than the half-tone's single
    // columns, inside the square's edges.
    for (const char* name : {"cga_large", "cga_small"}) {
        const Set& s = set(name);
        for (int sprite : {1, 2}) {
            Box disc;
            for (int y = 1; y < s.h - 1; y++)
                for (int x = 3; x < s.w - 4; x++)
                    if (pixel(s, sprite, x, y) && pixel(s, sprite, x + 1, y)) disc.add(x, y);
            const double w = disc.x1 - disc.x0 + 2, h = (disc.y1 - disc.y0 + 1) * 2.4;
            EXPECT_NEAR(w / h, 1.0, 0.12) << name << " " << sprite;
        }
    }
}

// The CGA pieces: black to the right of the disc is a shadow wider than the
// outline on its left, over the disc's middle rows, and it stays apart from
// the square's black right edge.
TEST(Sprites, CgaDiscsHaveTheirShadowOnTheRight) {
    const struct { const char* set; int sprite; int widest; } cases[] = {
        {"cga_large", 1, 4}, {"cga_large", 2, 4}, {"cga_small", 1, 2}, {"cga_small", 2, 2},
    };
    for (const auto& c : cases) {
        const Set& s = set(c.set);
        auto white2 = [&](int x, int y) { return pixel(s, c.sprite, x, y) && pixel(s, c.sprite, x + 1, y); };
        auto blackrun = [&](int y, int from, int step) {
            int n = 0;
            for (int x = from; x >= 0 && x < s.w && pixel(s, c.sprite, x, y) == 0; x += step) n++;
            return n;
        };
        for (int y = s.h / 2 - 1; y <= s.h / 2; y++) {
            // The disc's (or ring's) edges: its outermost runs of white wider
            // than the half-tone's single columns.
            int l = 3, r = s.w - 5;
            while (l < r && !white2(l, y)) l++;
            while (r > l && !white2(r, y)) r--;
            r++;
            ASSERT_GT(r - l, s.w / 3) << c.set << " " << c.sprite << " row " << y;
            const int shadow = blackrun(y, r + 1, 1), outline = blackrun(y, l - 1, -1);
            EXPECT_GE(shadow, c.widest) << c.set << " " << c.sprite << " row " << y;
            EXPECT_GT(shadow, outline) << c.set << " " << c.sprite << " row " << y;
            EXPECT_LT(r + shadow, s.w - 2) << c.set << " " << c.sprite << " row " << y << ": into the edge";
        }
    }
}

TEST(Sprites, RemovedSquaresAreFlatAndCursorsAreNestedFrames) {
    for (const Set& s : kSets) {
        const bool cga = s.planes == 1;
        for (int y = 0; y < s.h; y++)
            for (int x = 0; x < s.w; x++) {
                const int want = cga ? ((x & 1) ? 0 : 15) : 8;
                ASSERT_EQ(pixel(s, 3, x, y), want) << s.name << " " << x << "," << y;
            }
        // The cursor's outermost frame is black all round.
        for (int x = 0; x < s.w; x++) {
            EXPECT_EQ(pixel(s, 4, x, 0), 0) << s.name;
            EXPECT_EQ(pixel(s, 4, x, s.h - 1), 0) << s.name;
        }
        for (int y = 0; y < s.h; y++) {
            EXPECT_EQ(pixel(s, 4, 0, y), 0) << s.name;
            EXPECT_EQ(pixel(s, 4, s.w - 1, y), 0) << s.name;
        }
    }
    // EGA/VGA: 0, 7, 8, 7, 15, 7, 8, 7, 15 ... inwards, dark grey at the centre.
    const Set& s = set("ega_large");
    const int seq[] = {0, 7, 8, 7, 15, 7, 8, 7, 15};
    for (int k = 0; k < 9; k++) EXPECT_EQ(pixel(s, 4, 24, k), seq[k]) << k;
    EXPECT_EQ(pixel(s, 4, 24, 18), 8);
    EXPECT_EQ(pixel(set("ega_small"), 4, 12, 8), 8);
}

TEST(Sprites, BorderTilesJoinWhicheverTilesMeet) {
    // The pipes leave every tile at the same places, so any two tiles side by
    // side continue each other's pipes; the three shown tiles differ inside.
    const Set tiles[2] = {{"tiles_ega", kx::minisprites, 24, 18, 216, 4},
                          {"tiles_cga", kx::minisprites + 864, 24, 10, 30, 1}};
    for (const Set& s : tiles) {
        for (int t = 1; t < 3; t++) {
            for (int x = 0; x < s.w; x++) {
                EXPECT_EQ(pixel(s, t, x, 0), pixel(s, 0, x, 0)) << s.name << t;
                EXPECT_EQ(pixel(s, t, x, s.h - 1), pixel(s, 0, x, s.h - 1)) << s.name << t;
            }
            for (int y = 0; y < s.h; y++) {
                EXPECT_EQ(pixel(s, t, 0, y), pixel(s, 0, 0, y)) << s.name << t;
                EXPECT_EQ(pixel(s, t, s.w - 1, y), pixel(s, 0, s.w - 1, y)) << s.name << t;
            }
            int differ = 0;
            for (int y = 0; y < s.h; y++)
                for (int x = 0; x < s.w; x++) differ += pixel(s, t, x, y) != pixel(s, t - 1, x, y);
            EXPECT_GT(differ, 0) << s.name << t;
        }
    }
}
