/*
 * Checks the kx routines for text output and one-line input against a headless PC. Tests built on
 * Screen start from a cleared text screen, print through kx, then read back characters, the
 * cursor, the count in kx::nprint or, in the graphics case, the bit planes. Keys for the input
 * tests are queued before kx::linput runs. The kx settings are globals that outlive a test, so a
 * test that depends on one sets it first.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless.h"
#include "platform/pc.h"
#include "ui/display.h"
#include "ui/text.h"

namespace {

// A text screen with the cursor home; what got printed is read back from it.
class Screen : public ::testing::Test {
protected:
    void SetUp() override {
        // The graphics test leaves xgamode at 1; without this reset, tests after it in the same
        // process would not start in text mode.
        kx::xgamode = -1;
        kx::clrvdu();
    }
    static std::string row(int r) {   // 1-based, trailing blanks cut
        std::string s = pc::textrow(r - 1);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string
        // is erased and "" comes back.
        return s.erase(s.find_last_not_of(' ') + 1);
    }
    pc::Headless h;
};

TEST_F(Screen, NumbersPrintWithoutPaddingOrGrouping) {
    const struct { int32_t v; bool wide; const char* text; } cases[] = {
        {0, false, "0"},           {-5, false, "-5"},          {7, false, "7"},
        {32767, false, "32767"},   {-32768, false, "-32768"},  {100, false, "100"},
        {0, true, "0"},            {65536, true, "65536"},     {1234567, true, "1234567"},
        {INT32_MAX, true, "2147483647"}, {INT32_MIN, true, "-2147483648"}, {-10, true, "-10"},
    };
    for (const auto& c : cases) {
        kx::clrvdu();
        // The count adds up over calls, so each case starts it again from zero.
        kx::nprint = 0;
        if (c.wide)
            kx::printl(c.v);
        else
            kx::printi(static_cast<int16_t>(c.v));
        EXPECT_EQ(row(1), c.text);
        EXPECT_EQ(kx::nprint, static_cast<int16_t>(std::strlen(c.text)));
    }
}

TEST_F(Screen, LineFeedInAStringBringsACarriageReturn) {
    kx::nprint = 0;
    kx::gotoxy(10, 3);
    kx::prints("\n");
    // The single "\n" counts as two characters, line feed and carriage return, which is why the
    // cursor goes from (10, 3) to (1, 4).
    EXPECT_EQ(kx::nprint, 2);
    int x, y;
    kx::getxy(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 4);
    kx::printsi("Depth ", 12);
    EXPECT_EQ(row(4), "Depth 12");
}

TEST_F(Screen, CursorPositionsCountFromOne) {
    kx::gotoxy(80, 25);
    int x, y;
    kx::getxy(x, y);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 25);
    kx::gotoxy(60, 2);
    kx::printc('K');
    // textat takes column then row, both from zero: (60, 2) is read at (59, 1).
    EXPECT_EQ(pc::textat(59, 1), 'K');
}

TEST_F(Screen, PrinterOutputIsCountedButNotShown) {
    char tmpl[] = "/tmp/kxprintXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    // The printer file is looked for in this directory, so the test must be inside it before
    // anything prints.
    ASSERT_EQ(chdir(tmpl), 0);
    setenv("PATH", "/nonexistent", 1);
    kx::tprintflag = 1;
    kx::nprint = 0;
    kx::prints("A1\n");
    kx::printi(-42);
    kx::tprintflag = 0;
    // "A1\n" counts 4 with its added return, "-42" counts 3.
    EXPECT_EQ(kx::nprint, 7);
    EXPECT_EQ(row(1), "");
    pc::printerclose();
    std::ifstream in(std::string(tmpl) + "/kestrix-printer.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "A1\n\r-42");
    // Step out before the directory is deleted, so later tests keep a valid working directory.
    ASSERT_EQ(chdir("/"), 0);
    // Not rm: PATH points nowhere here.
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    EXPECT_FALSE(ec) << tmpl << ": " << ec.message();
}

TEST_F(Screen, GraphicsTextIsDrawnInTheSelectedColour) {
    kx::xgamode = 1;
    kx::clrvdu();
    kx::getpal(12);   // light red: planes 2 and 3
    kx::gotoxy(1, 1);
    kx::printc('H');
    const uint8_t* g = pc::glyph(14, 'H');
    for (int r = 0; r < 14; ++r) {
        EXPECT_EQ(pc::planes[0][r * 80], 0);
        EXPECT_EQ(pc::planes[1][r * 80], 0);
        // Colour 12 is binary 1100, so the glyph's bits belong in planes 2 and 3 alone. A plane
        // row is 80 bytes, which puts row r of the top left character at r * 80.
        EXPECT_EQ(pc::planes[2][r * 80], g[r]);
        EXPECT_EQ(pc::planes[3][r * 80], g[r]);
    }
}

// Keys a person types into the one-line editor, and what it hands back.
struct LineCase {
    const char* name;
    std::vector<int> keys;   // 0x100 + scan for an extended key
    // Counts characters without the terminator, so the buffer needs max + 1 bytes.
    int max;
    const char* buf;
    int inkey;
    // Can differ from buf: Escape empties the buffer but leaves "ab" on the screen.
    const char* echo;        // row 1 afterwards
};

TEST_F(Screen, LineInput) {
    const std::vector<LineCase> cases = {
        {"plain", {'a', 'b', 'c', 13}, 14, "abc", 13, "abc"},
        {"fifteenth key ignored", {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'a', 'b', 'c', 'd', 'e', 13}, 14,
         "1234567890abcd", 13, "1234567890abcd"},
        {"backspace on empty line", {8, 8, 'x', 13}, 14, "x", 13, "x"},
        {"backspace after three", {'a', 'b', 'c', 8, 13}, 14, "ab", 13, "ab"},
        {"escape discards", {'a', 'b', 27}, 14, "", 27, "ab"},
        {"high codes and controls ignored", {200, 'q', 9, 255, 1, 'r', 13}, 14, "qr", 13, "qr"},
        {"extended key enters its scan code", {0x148, 0x13B, 13}, 14, "H;", 13, "H;"},
        {"enter at once", {13}, 14, "", 13, ""},
    };
    for (const LineCase& c : cases) {
        kx::clrvdu();
        for (int k : c.keys) {
            // The low byte is the scan code: 0x148 pushes 0x48, which the editor enters as 'H',
            // and 0x13B pushes 0x3B, ';'.
            if (k >= 0x100)
                pc::pushext(static_cast<uint8_t>(k & 0xFF));
            else
                pc::pushkey(static_cast<uint8_t>(k));
        }
        char buf[80];
        // Filled with a non-zero byte so that a missing terminator shows, notably when Enter comes
        // at once.
        std::memset(buf, 'Z', sizeof buf);
        kx::linput(buf, c.max);
        EXPECT_STREQ(buf, c.buf) << c.name;
        EXPECT_EQ(kx::inkey, c.inkey) << c.name;
        EXPECT_EQ(row(1), c.echo) << c.name;
        int x, y;
        kx::getxy(x, y);
        EXPECT_EQ(x, 1) << c.name;   // the closing line feed and return
        EXPECT_EQ(y, 2) << c.name;
    }
}

TEST_F(Screen, LineInputNeverWritesPastMax) {
    char buf[6];
    std::memset(buf, 'Z', sizeof buf);
    h.type("abcdefghij\r");
    kx::linput(buf, 3);
    EXPECT_STREQ(buf, "abc");
    // With max 3 the text takes bytes 0 to 2 and the terminator byte 3, so byte 4 is the first
    // that must stay untouched.
    EXPECT_EQ(buf[4], 'Z');
    EXPECT_EQ(row(1), "abc");
}

TEST(Text, InchrFindsTheLowByte) {
    // 0x100 + 'C' must match as plain 'C', 0 must not find the terminator, "aa" gives the first
    // match, and 0xC8 must match even where char is signed.
    const struct { const char* s; int c; int want; } cases[] = {
        {"TCEV ", 0, -1}, {"TCEV ", 'E', 2}, {"TCEV ", 'T', 0}, {"TCEV ", ' ', 4},
        {"TCEV ", 'x', -1}, {"TCEV ", 0x100 + 'C', 1}, {"", 'a', -1}, {"aa", 'a', 0},
        {"\xC8z", 0xC8, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(kx::inchr(c.s, c.c), c.want) << c.s << " " << c.c;
}

}  // namespace
