// The board sprites and the border tiles, drawn once at start-up.
//
// Each picture is painted into a small canvas of colour numbers and then
// packed into the layout object() copies: for EGA/VGA four plane blocks
// (blue, green, red, intensity), each chary rows of charx bytes, leftmost
// pixel in the top bit; for CGA one block of 1 = white bits.
#include <cstring>

#include "ui/draw.h"

namespace kx {

uint8_t disksprites[6451];
uint8_t minisprites[985];

namespace {

// Colour numbers of the default EGA palette.
constexpr uint8_t kBlack = 0, kGrey = 7, kDark = 8, kBlue = 9, kCyan = 11, kWhite = 15;

struct Canvas {
    int w, h;
    uint8_t c[48 * 38];
    Canvas(int width, int height, uint8_t fill) : w(width), h(height) {
        std::memset(c, fill, sizeof c);
    }
    uint8_t& at(int x, int y) { return c[y * w + x]; }
};

// Inside the ellipse centred on (cx, cy) (pixel-edge coordinates) with
// half-axes a, b; pixels are tested at their centres.
bool inellipse(int x, int y, double cx, double cy, double a, double b) {
    const double dx = (x + 0.5 - cx) / a;
    const double dy = (y + 0.5 - cy) / b;
    return dx * dx + dy * dy <= 1.0;
}

// Returns the number of bytes written.
int packega(const Canvas& cv, uint8_t* out) {
    const int bw = cv.w / 8;
    int n = 0;
    for (int p = 0; p < 4; p++)
        for (int y = 0; y < cv.h; y++)
            for (int bx = 0; bx < bw; bx++) {
                uint8_t byte = 0;
                for (int i = 0; i < 8; i++)
                    if ((cv.c[y * cv.w + bx * 8 + i] >> p) & 1) byte |= static_cast<uint8_t>(0x80 >> i);
                out[n++] = byte;
            }
    return n;
}

int packcga(const Canvas& cv, uint8_t* out) {
    const int bw = cv.w / 8;
    int n = 0;
    for (int y = 0; y < cv.h; y++)
        for (int bx = 0; bx < bw; bx++) {
            uint8_t byte = 0;
            for (int i = 0; i < 8; i++)
                if (cv.c[y * cv.w + bx * 8 + i]) byte |= static_cast<uint8_t>(0x80 >> i);
            out[n++] = byte;
        }
    return n;
}

// ------------------------------------------------------------ EGA/VGA squares

// Light top row and left column, black bottom row and right column: side by
// side the squares form a bevelled grid. The small squares have a dotted top.
void egaframe(Canvas& cv, bool dotted) {
    for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++) {
            uint8_t col = kDark;
            if (y == cv.h - 1 || x == cv.w - 1) col = kBlack;
            else if (y == 0) col = dotted ? ((x & 1) ? kDark : kGrey) : kGrey;
            else if (x == 0) col = kGrey;
            cv.at(x, y) = col;
        }
}

struct Disc {
    double cx, cy, a, b;
    int shadow;                 // shift of the shadow to the right, in pixels
    const int (*glint)[2];      // highlight pixels (column, row)
    int nglint;
};

void egadisc(Canvas& cv, const Disc& d, uint8_t body, uint8_t light) {
    for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++) {
            if (inellipse(x, y, d.cx, d.cy, d.a, d.b)) cv.at(x, y) = body;
            else if (inellipse(x, y, d.cx + d.shadow, d.cy, d.a, d.b)) cv.at(x, y) = kBlack;
        }
    for (int i = 0; i < d.nglint; i++) cv.at(d.glint[i][0], d.glint[i][1]) = light;
}

// Concentric one-pixel frames: black outside, then grey, dark, grey, white
// and round again, phased so that the innermost frame is dark grey.
void egacursor(Canvas& cv) {
    static const uint8_t cycle[4] = {kGrey, kDark, kGrey, kWhite};
    const int inner = (cv.w < cv.h ? cv.w : cv.h) / 2 - 1;
    const int phase = ((1 - (inner - 1)) % 4 + 4) % 4;  // cycle[(inner - 1 + phase) % 4] is kDark
    for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++) {
            int k = x;
            if (y < k) k = y;
            if (cv.w - 1 - x < k) k = cv.w - 1 - x;
            if (cv.h - 1 - y < k) k = cv.h - 1 - y;
            cv.at(x, y) = k == 0 ? kBlack : cycle[(k - 1 + phase) % 4];
        }
}

const int kGlintLarge[4][2] = {{15, 16}, {14, 17}, {14, 20}, {15, 21}};
const int kGlintSmall[3][2] = {{8, 7}, {7, 8}, {7, 9}};

// Five sprites (empty, white, black, removed, cursor) of one EGA/VGA set.
int egaset(uint8_t* out, bool large) {
    const int w = large ? 48 : 24, h = large ? 38 : 18;
    const Disc disc = large ? Disc{24, 19, 17, 13, 3, kGlintLarge, 4}
                            : Disc{12, 9, 8.5, 6.2, 2, kGlintSmall, 3};
    int n = 0;

    Canvas empty(w, h, 0);
    egaframe(empty, !large);
    if (large) {
        // A small ring with open corners, rows 17-20, columns 22-25.
        for (int i = 0; i < 2; i++) {
            empty.at(23 + i, 17) = kBlack;
            empty.at(23 + i, 20) = kBlack;
            empty.at(22, 18 + i) = kBlack;
            empty.at(25, 18 + i) = kBlack;
        }
    } else {
        for (int y = 8; y < 10; y++)
            for (int x = 11; x < 13; x++) empty.at(x, y) = kBlack;
    }
    n += packega(empty, out + n);

    Canvas white(w, h, 0);
    egaframe(white, !large);
    egadisc(white, disc, kGrey, kWhite);
    n += packega(white, out + n);

    Canvas black(w, h, 0);
    egaframe(black, !large);
    egadisc(black, disc, kBlue, large ? kWhite : kCyan);
    n += packega(black, out + n);

    Canvas removed(w, h, kDark);
    n += packega(removed, out + n);

    Canvas cursor(w, h, 0);
    egacursor(cursor);
    n += packega(cursor, out + n);
    return n;
}

// ------------------------------------------------------------ CGA squares

// The half-tone background: alternate white and black pixel columns.
void cgapattern(Canvas& cv) {
    for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++) cv.at(x, y) = (x & 1) ? 0 : 1;
}

// A white top row and left band, a black bottom row and right band.
void cgaframe(Canvas& cv) {
    cgapattern(cv);
    for (int x = 0; x < cv.w; x++) {
        cv.at(x, 0) = 1;
        cv.at(x, cv.h - 1) = 0;
    }
    for (int y = 1; y < cv.h - 1; y++) {
        cv.at(1, y) = 1;
        cv.at(cv.w - 2, y) = 0;
    }
}

// A white disc, or a white ring with a black inside, outlined in black and
// with a black crescent of shadow on its right.
void cgadisc(Canvas& cv, const Disc& d, bool ring) {
    const double ra = d.a - (cv.w > 24 ? 4.0 : 3.0), rb = d.b - (cv.w > 24 ? 2.0 : 0.9);
    for (int y = 0; y < cv.h - 1; y++)
        for (int x = 2; x < cv.w - 2; x++) {
            if (inellipse(x, y, d.cx, d.cy, d.a, d.b))
                cv.at(x, y) = (ring && inellipse(x, y, d.cx, d.cy, ra, rb)) ? 0 : 1;
            else if (inellipse(x, y, d.cx, d.cy, d.a + 1.0, d.b + 0.6) ||
                     inellipse(x, y, d.cx + d.shadow, d.cy, d.a, d.b))
                cv.at(x, y) = 0;
        }
}

// Nested frames, two pixels wide across and one row high, black outside.
void cgacursor(Canvas& cv) {
    for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++) {
            int kh = x < cv.w - 1 - x ? x : cv.w - 1 - x;
            kh /= 2;
            int ky = y < cv.h - 1 - y ? y : cv.h - 1 - y;
            const int k = kh < ky ? kh : ky;
            cv.at(x, y) = k & 1;
        }
}

int cgaset(uint8_t* out, bool large) {
    const int w = large ? 48 : 24, h = large ? 22 : 10;
    // CGA pixels are about 2.4 times as high as wide: these axes look round.
    // The disc sits two pixels left of centre so that its shadow, wider than the
    // outline, stays clear of the square's black right edge.
    const Disc disc = large ? Disc{22, 11, 17, 7.1, 5, nullptr, 0} : Disc{11, 5, 7, 3.0, 2, nullptr, 0};
    int n = 0;

    Canvas empty(w, h, 0);
    cgaframe(empty);
    const int mw = large ? 4 : 2;
    for (int y = h / 2 - 1; y <= h / 2; y++)
        for (int x = w / 2 - mw / 2; x < w / 2 + mw / 2; x++) empty.at(x, y) = 0;
    n += packcga(empty, out + n);

    Canvas white(w, h, 0);
    cgaframe(white);
    cgadisc(white, disc, false);
    n += packcga(white, out + n);

    Canvas black(w, h, 0);
    cgaframe(black);
    cgadisc(black, disc, true);
    n += packcga(black, out + n);

    Canvas removed(w, h, 0);
    cgapattern(removed);
    n += packcga(removed, out + n);

    Canvas cursor(w, h, 0);
    cgacursor(cursor);
    n += packcga(cursor, out + n);
    return n;
}

// ------------------------------------------------------------ border tiles
//
// A woven lattice of pipes. The EGA/VGA tile holds two pipes each way; the
// pipes sit at the same places in every tile so the lattice runs on from
// tile to tile whatever tiles are chosen.

struct Pipe { int from, to; };          // span across the pipe
const Pipe kVPipesEga[2] = {{3, 8}, {15, 20}};    // pixel columns
const Pipe kHPipesEga[2] = {{2, 6}, {11, 15}};    // pixel rows

// One pipe across its span: black outline, white highlight, grey body.
uint8_t pipeshade(int i, const Pipe& p) {
    if (i == p.from || i == p.to) return kBlack;
    if (i == p.from + 1) return kWhite;
    return kGrey;
}

void egavpipe(Canvas& cv, const Pipe& p, int y0, int y1) {
    for (int y = y0; y <= y1; y++)
        for (int x = p.from; x <= p.to; x++) cv.at(x, y) = pipeshade(x, p);
}

void egahpipe(Canvas& cv, const Pipe& p, int x0, int x1) {
    for (int y = p.from; y <= p.to; y++)
        for (int x = x0; x <= x1; x++) cv.at(x, y) = pipeshade(y, p);
}

// over[i][j]: whether vertical pipe i passes over horizontal pipe j.
void egaweave(Canvas& cv, const bool over[2][2]) {
    for (const Pipe& h : kHPipesEga) egahpipe(cv, h, 0, cv.w - 1);
    for (const Pipe& v : kVPipesEga) egavpipe(cv, v, 0, cv.h - 1);
    // Put the horizontal pipe back on top where it passes over.
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            if (!over[i][j]) egahpipe(cv, kHPipesEga[j], kVPipesEga[i].from, kVPipesEga[i].to);
}

void egaframedtile(Canvas& cv) {
    for (int y = 0; y < cv.h; y++)
        for (int x = 0; x < cv.w; x++) {
            int k = x;
            if (y < k) k = y;
            if (cv.w - 1 - x < k) k = cv.w - 1 - x;
            if (cv.h - 1 - y < k) k = cv.h - 1 - y;
            static const uint8_t ring[4] = {kBlack, kWhite, kGrey, kBlack};
            cv.at(x, y) = k < 4 ? ring[k] : kDark;
        }
}

// The CGA tile: one pipe each way on the half-tone background.
const Pipe kVPipeCga = {8, 15};
const Pipe kHPipeCga = {3, 6};

void cgavpipe(Canvas& cv, int y0, int y1) {
    for (int y = y0; y <= y1; y++)
        for (int x = kVPipeCga.from; x <= kVPipeCga.to; x++)
            cv.at(x, y) = (x == kVPipeCga.from || x == kVPipeCga.to) ? 0 : 1;
}

void cgahpipe(Canvas& cv, int x0, int x1) {
    for (int y = kHPipeCga.from; y <= kHPipeCga.to; y++)
        for (int x = x0; x <= x1; x++)
            cv.at(x, y) = (y == kHPipeCga.from || y == kHPipeCga.to) ? 0 : 1;
}

void buildtiles() {
    int n = 0;
    static const bool vover[2][2] = {{true, true}, {true, true}};
    static const bool hover[2][2] = {{false, false}, {false, false}};
    static const bool woven[2][2] = {{true, false}, {false, true}};
    const bool (*weaves[3])[2] = {vover, hover, woven};
    for (int t = 0; t < 3; t++) {
        Canvas cv(24, 18, kDark);
        egaweave(cv, weaves[t]);
        n += packega(cv, minisprites + n);
    }
    Canvas framed(24, 18, kDark);
    egaframedtile(framed);
    n += packega(framed, minisprites + n);

    for (int t = 0; t < 4; t++) {
        Canvas cv(24, 10, 0);
        cgapattern(cv);
        if (t == 0) {
            cgahpipe(cv, 0, cv.w - 1);
            cgavpipe(cv, 0, cv.h - 1);
        } else if (t == 1) {
            cgavpipe(cv, 0, cv.h - 1);
            cgahpipe(cv, 0, cv.w - 1);
        } else if (t == 2) {
            // The two pipes joined where they meet.
            cgahpipe(cv, 0, cv.w - 1);
            cgavpipe(cv, 0, cv.h - 1);
            for (int y = kHPipeCga.from + 1; y < kHPipeCga.to; y++)
                for (int x = kVPipeCga.from; x <= kVPipeCga.to; x++) cv.at(x, y) = 1;
            for (int y = kHPipeCga.from; y <= kHPipeCga.to; y++)
                for (int x = kVPipeCga.from + 1; x < kVPipeCga.to; x++) cv.at(x, y) = 1;
        } else {
            for (int y = 0; y < cv.h; y++)
                for (int x = 0; x < cv.w; x++) {
                    const bool edge = y == 0 || y == cv.h - 1 || x < 2 || x >= cv.w - 2;
                    const bool gap = y == 1 || y == cv.h - 2 || x < 4 || x >= cv.w - 4;
                    if (edge) cv.at(x, y) = 1;
                    else if (gap) cv.at(x, y) = 0;
                }
        }
        n += packcga(cv, minisprites + n);
    }
}

struct Builder {
    Builder() {
        int n = 0;
        n += egaset(disksprites + n, true);
        n += egaset(disksprites + n, false);
        n += cgaset(disksprites + n, true);
        n += cgaset(disksprites + n, false);
        buildtiles();
    }
};

const Builder builder;

}  // namespace
}  // namespace kx
