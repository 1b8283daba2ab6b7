// Writes the program's icon in the layout of an icon theme:
//   kestrix_icon DIR SIZE...   ->   DIR/SIZExSIZE/apps/kestrix.png
//   kestrix_icon DIR scalable  ->   DIR/scalable/apps/kestrix.svg
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/icon.h"

namespace {

// Writes a square 8-bit RGB file. argb must hold size * size pixels, top row first, because the
// row pointers are computed from size alone.
bool writepng(const std::string& path, const std::vector<uint32_t>& argb, int size) {
    std::vector<png_byte> rgb(argb.size() * 3);
    for (size_t i = 0; i < argb.size(); ++i) {
        // Pixels are 0xAARRGGBB; the casts keep the low 8 bits after each shift and alpha is
        // dropped, so 0xFF102030 becomes 10 20 30.
        rgb[i * 3] = static_cast<png_byte>(argb[i] >> 16);
        rgb[i * 3 + 1] = static_cast<png_byte>(argb[i] >> 8);
        rgb[i * 3 + 2] = static_cast<png_byte>(argb[i]);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows(static_cast<size_t>(size));
    // These point into rgb without copying, so rgb has to stay alive and unresized until the image
    // is written.
    for (int y = 0; y < size; ++y) rows[y] = &rgb[static_cast<size_t>(y) * size * 3];
    // setjmp returns 0 at first; a later libpng error jumps back here with a non-zero value and
    // takes the same cleanup path. The null tests come first because png_jmpbuf needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may only reach the disk here, so a full disk can first show up as a failed
    // fclose.
    return std::fclose(f) == 0;
}

}  // namespace

// Handles the arguments after DIR in turn and stops at the first failure, leaving files already
// written in place. Returns 2 for bad arguments, 1 for a failed write.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: kestrix_icon DIR SIZE|scalable...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "scalable") == 0) {
            const std::filesystem::path dir = std::filesystem::path(argv[1]) / "scalable" / "apps";
            std::error_code ec;
            // The error code is not checked: if the directory is missing, opening the file fails
            // and reports it.
            std::filesystem::create_directories(dir, ec);
            const std::string file = (dir / "kestrix.svg").string();
            const std::string svg = kx::drawiconsvg();
            FILE* f = std::fopen(file.c_str(), "wb");
            const bool ok = f && std::fwrite(svg.data(), 1, svg.size(), f) == svg.size();
            // fclose is tested before ok so that the file is closed even after a short write.
            if (!f || std::fclose(f) != 0 || !ok) {
                std::fprintf(stderr, "kestrix_icon: cannot write %s\n", file.c_str());
                return 1;
            }
            continue;
        }
        const int size = std::atoi(argv[i]);
        // atoi gives 0 for text that is not a number, so the lower bound rejects that too.
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "kestrix_icon: bad size '%s'\n", argv[i]);
            return 2;
        }
        const std::string n = std::to_string(size);
        const std::filesystem::path dir = std::filesystem::path(argv[1]) / (n + "x" + n) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::string file = (dir / "kestrix.png").string();
        if (!writepng(file, kx::drawicon(size), size)) {
            std::fprintf(stderr, "kestrix_icon: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
