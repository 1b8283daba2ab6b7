// Build-time font converter: reads two console fonts (PSF1 or PSF2, gzip or
// plain) of 8 x 14 and 8 x 16 pixels and writes a C++ source holding 256
// glyphs per height in the PC character set, plus an 8 x 8 set derived from
// the 14-row glyphs.
//
//   fontgen OUT.cpp FONT14.psf.gz FONT16.psf.gz

#include <zlib.h>

#include "../src/platform/charset.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using pc::cp437;

struct Font {
    int height = 0;
    std::vector<uint8_t> bitmaps;       // glyph count x height bytes
    std::map<uint32_t, int> unicode;    // code point -> glyph index
    int count = 0;
};

bool readall(const char* path, std::vector<uint8_t>& data) {
    gzFile f = gzopen(path, "rb");
    if (!f) return false;
    uint8_t buf[16384];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
    bool ok = n == 0;
    gzclose(f);
    return ok;
}

uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One UTF-8 code point at p (within end); advances p.
uint32_t utf8(const uint8_t*& p, const uint8_t* end) {
    uint32_t c = *p++;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (more) c &= 0x3F >> more;
    while (more-- > 0 && p < end) c = (c << 6) | (*p++ & 0x3F);
    return c;
}

bool parse(const std::vector<uint8_t>& d, Font& font, std::string& err) {
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        int mode = d[2];
        font.height = d[3];
        font.count = (mode & 1) ? 512 : 256;
        size_t size = static_cast<size_t>(font.count) * font.height;
        if (d.size() < 4 + size) { err = "truncated PSF1 glyphs"; return false; }
        font.bitmaps.assign(d.begin() + 4, d.begin() + 4 + size);
        if (mode & 2) {
            size_t i = 4 + size;
            int g = 0;
            bool seq = false;
            while (g < font.count && i + 1 < d.size()) {
                uint32_t v = d[i] | (d[i + 1] << 8);
                i += 2;
                if (v == 0xFFFF) { ++g; seq = false; continue; }
                if (v == 0xFFFE) { seq = true; continue; }
                if (!seq) font.unicode.emplace(v, g);
            }
        }
        return true;
    }
    if (d.size() >= 32 && le32(&d[0]) == 0x864AB572u) {
        uint32_t headersize = le32(&d[8]), flags = le32(&d[12]), count = le32(&d[16]);
        uint32_t charsize = le32(&d[20]), height = le32(&d[24]), width = le32(&d[28]);
        if (width != 8 || charsize != height || count > 65536) { err = "PSF2 glyphs are not 8 pixels wide"; return false; }
        font.height = static_cast<int>(height);
        font.count = static_cast<int>(count);
        size_t size = static_cast<size_t>(count) * charsize;
        if (d.size() < headersize + size) { err = "truncated PSF2 glyphs"; return false; }
        font.bitmaps.assign(d.begin() + headersize, d.begin() + headersize + size);
        if (flags & 1) {
            const uint8_t* p = d.data() + headersize + size;
            const uint8_t* end = d.data() + d.size();
            int g = 0;
            bool seq = false;
            while (g < font.count && p < end) {
                if (*p == 0xFF) { ++p; ++g; seq = false; continue; }
                if (*p == 0xFE) { ++p; seq = true; continue; }
                uint32_t c = utf8(p, end);
                if (!seq) font.unicode.emplace(c, g);
            }
        }
        return true;
    }
    err = "not a PSF font";
    return false;
}

// The 256 PC glyphs of a font; a code point the font lacks is synthesised
// for the half blocks and the dark shade, otherwise left blank.
std::vector<uint8_t> pcglyphs(const Font& font) {
    int h = font.height;
    std::vector<uint8_t> out(256 * h, 0);
    for (int c = 0; c < 256; ++c) {
        uint8_t* g = &out[c * h];
        uint16_t u = cp437[c];
        if (u == 0) continue;
        int index = -1;
        if (!font.unicode.empty()) {
            auto it = font.unicode.find(u);
            if (it == font.unicode.end() && u == 0x00A0) it = font.unicode.find(0x20);
            if (it != font.unicode.end()) index = it->second;
        } else {
            index = c < font.count ? c : -1;
        }
        if (index >= 0) {
            std::memcpy(g, &font.bitmaps[index * h], h);
            continue;
        }
        for (int r = 0; r < h; ++r) {
            switch (u) {
            case 0x2580: g[r] = r < h / 2 ? 0xFF : 0; break;
            case 0x2584: g[r] = r >= h / 2 ? 0xFF : 0; break;
            case 0x258C: g[r] = 0xF0; break;
            case 0x2590: g[r] = 0x0F; break;
            case 0x2593: g[r] = (r & 1) ? 0xDD : 0x77; break;
            default: break;
            }
        }
    }
    return out;
}

// Squeezes a column of rows to m rows: a row repeated in the longest run is
// dropped first (so strokes keep their shape), and when no row repeats the
// two most alike neighbours are merged.
std::vector<uint8_t> squeeze(std::vector<uint8_t> rows, size_t m) {
    while (rows.size() > m) {
        size_t best = rows.size(), bestlen = 1;
        for (size_t i = 0; i < rows.size();) {
            size_t j = i;
            while (j < rows.size() && rows[j] == rows[i]) ++j;
            size_t len = j - i;
            // Prefer longer runs; on equal length, ink runs before blank ones,
            // so the gap above small letters survives.
            bool better = len > bestlen ||
                          (len == bestlen && len > 1 && best < rows.size() && rows[best] == 0 && rows[i] != 0);
            if (len >= 2 && better) { best = i + len / 2; bestlen = len; }
            i = j;
        }
        if (best < rows.size()) {
            rows.erase(rows.begin() + static_cast<long>(best));
            continue;
        }
        size_t pair = 0;
        int bestdiff = 99;
        for (size_t i = 0; i + 1 < rows.size(); ++i) {
            int diff = __builtin_popcount(rows[i] ^ rows[i + 1]);
            if (diff < bestdiff) { bestdiff = diff; pair = i; }
        }
        rows[pair] |= rows[pair + 1];
        rows.erase(rows.begin() + static_cast<long>(pair) + 1);
    }
    return rows;
}

// 8 x 8 glyphs from 8 x 14 ones. Letters keep one baseline: the capital
// height (rows 2 to 11) becomes rows 0 to 6 and the descender rows 12 and 13
// become row 7.
// Line and block graphics are squeezed whole so they still join their
// neighbours.
std::vector<uint8_t> derive8(const std::vector<uint8_t>& g14) {
    std::vector<uint8_t> out(256 * 8, 0);
    for (int c = 0; c < 256; ++c) {
        const uint8_t* s = &g14[c * 14];
        uint8_t* d = &out[c * 8];
        uint16_t u = cp437[c];
        std::vector<uint8_t> rows;
        if (u >= 0x2500 && u < 0x25A0) {
            rows = squeeze(std::vector<uint8_t>(s, s + 14), 8);
        } else {
            // The top of the capitals and the ascenders (rows 2 to 4) and
            // the height of the small letters (rows 5 to 11) are squeezed
            // apart, so that b, d, h, k and l keep their ascenders and the
            // small letters stay small.
            rows = squeeze(std::vector<uint8_t>(s + 2, s + 5), 2);
            std::vector<uint8_t> low = squeeze(std::vector<uint8_t>(s + 5, s + 12), 5);
            rows.insert(rows.end(), low.begin(), low.end());
            uint8_t desc = s[12] | s[13];
            rows.push_back(desc);
            // Marks that sit above the capitals (the grave accent) would
            // vanish: squeeze those whole.
            bool blank = true, source = false;
            for (uint8_t r : rows) blank = blank && r == 0;
            for (int r = 0; r < 14; ++r) source = source || s[r];
            if (blank && source) rows = squeeze(std::vector<uint8_t>(s, s + 14), 8);
        }
        std::memcpy(d, rows.data(), 8);
    }
    return out;
}

void emit(FILE* f, const char* name, const std::vector<uint8_t>& g, int h) {
    std::fprintf(f, "extern const uint8_t %s[256][%d];\n", name, h);
    std::fprintf(f, "const uint8_t %s[256][%d] = {\n", name, h);
    for (int c = 0; c < 256; ++c) {
        std::fprintf(f, "    {");
        for (int r = 0; r < h; ++r) std::fprintf(f, "%s0x%02X", r ? "," : "", g[c * h + r]);
        std::fprintf(f, "},  // %d\n", c);
    }
    std::fprintf(f, "};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontgen OUT.cpp FONT14.psf[.gz] FONT16.psf[.gz]\n");
        return 2;
    }
    Font fonts[2];
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> data;
        std::string err;
        if (!readall(argv[2 + i], data)) {
            std::fprintf(stderr, "fontgen: cannot read %s\n", argv[2 + i]);
            return 1;
        }
        if (!parse(data, fonts[i], err)) {
            std::fprintf(stderr, "fontgen: %s: %s\n", argv[2 + i], err.c_str());
            return 1;
        }
        int want = i == 0 ? 14 : 16;
        if (fonts[i].height != want) {
            std::fprintf(stderr, "fontgen: %s: glyphs are %d rows high, not %d\n", argv[2 + i], fonts[i].height, want);
            return 1;
        }
    }
    std::vector<uint8_t> g14 = pcglyphs(fonts[0]);
    std::vector<uint8_t> g16 = pcglyphs(fonts[1]);
    std::vector<uint8_t> g8 = derive8(g14);

    std::string tmp = std::string(argv[1]) + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", tmp.c_str());
        return 1;
    }
    std::fprintf(f, "// Generated at build time by tools/fontgen.cpp; do not edit.\n");
    std::fprintf(f, "#include <cstdint>\n\nnamespace pc {\n\n");
    emit(f, "font8", g8, 8);
    emit(f, "font14", g14, 14);
    emit(f, "font16", g16, 16);
    std::fprintf(f, "}  // namespace pc\n");
    if (std::fclose(f) != 0 || std::rename(tmp.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
