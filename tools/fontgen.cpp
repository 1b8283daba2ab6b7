// Build-time font converter: reads two console fonts (PSF1 or PSF2, gzip or
// plain) of 8 x 14 and 8 x 16 pixels and writes a C++ source holding 256
// glyphs per height in the PC character set, plus an 8 x 8 set derived from
// the 14-row glyphs.
//
//   fontgen OUT.cpp FONT14.psf.gz FONT16.psf.gz

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The PC character set in Unicode (0 is blank).
const uint16_t cp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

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
