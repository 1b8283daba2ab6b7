#include <gtest/gtest.h>

#include <curses.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/keydecode.h"

namespace {

// Every key the bytes hold, as "c" for a plain code and "0,s" for an
// extended one, decoded the way the terminal does once its wait is over.
std::string decodeall(const std::string& bytes) {
    std::string keys;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    int len = static_cast<int>(bytes.size());
    for (int i = 0; i < len;) {
        pc::Keycodes kc;
        int used = pc::keydecode(b + i, len - i, false, kc);
        if (used <= 0) return keys + "<stuck>";
        i += used;
        char buf[16];
        if (kc.n == 1) std::snprintf(buf, sizeof buf, "%d ", kc.code[0]);
        else if (kc.n == 2) std::snprintf(buf, sizeof buf, "0,%X ", kc.code[1]);
        else buf[0] = 0;
        keys += buf;
    }
    return keys;
}

TEST(Keydecode, SequencesGiveThePcCodes) {
    const struct { const char* bytes; const char* keys; } cases[] = {
        // Plain keys, Enter and Backspace in both forms, control keys.
        {"a", "97 "},
        {"\r", "13 "},
        {"\n", "13 "},
        {"\x7f", "8 "},
        {"\b", "8 "},
        {"\t", "9 "},
        {"\x02\x03\x06", "2 3 6 "},
        {"\x1b", "27 "},
        // Cursor keys, normal and application mode, with modifiers ignored.
        {"\x1b[A\x1b[B\x1b[C\x1b[D", "0,48 0,50 0,4D 0,4B "},
        {"\x1bOA\x1bOB\x1bOC\x1bOD", "0,48 0,50 0,4D 0,4B "},
        {"\x1b[1;5A\x1b[1;2D", "0,48 0,4B "},
        {"\x1b[H\x1b[F\x1bOH\x1bOF", "0,47 0,4F 0,47 0,4F "},
        {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", "0,47 0,4F 0,47 0,4F "},
        {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "0,52 0,53 0,49 0,51 "},
        {"\x1b[E\x1b[G", "0,4C 0,4C "},
        // Function keys: xterm, vt100, the Linux console, rxvt's shifted form.
        {"\x1bOP\x1bOQ\x1bOR\x1bOS", "0,3B 0,3C 0,3D 0,3E "},
        {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~", "0,3B 0,3F 0,40 0,44 "},
        {"\x1b[[A\x1b[[E", "0,3B 0,3F "},
        {"\x1b[1;2P", "0,3B "},
        {"\x1b[23~\x1b[24~", "0,85 0,86 "},
        {"\x1b[2$\x1b[5^", "0,52 0,49 "},
        {"\x1b[Z", "0,F "},
        // Application keypad.
        {"\x1bOp\x1bOw\x1bOy\x1bOM\x1bOk\x1bOm", "48 55 57 13 43 45 "},
        // Alt with a letter or digit.
        {"\x1bx\x1b" "1\x1bq", "0,2D 0,78 0,10 "},
        // ESC ESC is two ESCs.
        {"\x1b\x1b", "27 27 "},
        // Sequences this keyboard has nothing for are swallowed whole.
        {"\x1b[99~x", "120 "},
        {"\x1b[?1;2cy", "121 "},
        {"\x1b[200~", ""},
        // UTF-8 characters the PC set has, and one it has not.
        {"\xc3\xa9", "130 "},
        {"\xc3\x9c", "154 "},
        {"\xe2\x96\x91", "176 "},
        {"\xe2\x82\xac" "a", "97 "},
        // Broken UTF-8 costs its own bytes only.
        {"\xc3" "a", "97 "},
        {"\x80" "b", "98 "},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeall(c.bytes), c.keys) << testing::PrintToString(std::string(c.bytes));
}

TEST(Keydecode, UnfinishedSequencesWaitWhileMoreMayCome) {
    const char* prefixes[] = {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;5", "\x1bO", "\x1b[[", "\xe2\x96"};
    for (const char* p : prefixes) {
        pc::Keycodes kc;
        int len = static_cast<int>(std::strlen(p));
        EXPECT_EQ(pc::keydecode(reinterpret_cast<const uint8_t*>(p), len, true, kc), 0)
            << testing::PrintToString(std::string(p));
    }
    // A lone ESC once the wait is over.
    pc::Keycodes kc;
    const uint8_t esc = 27;
    EXPECT_EQ(pc::keydecode(&esc, 1, false, kc), 1);
    EXPECT_EQ(kc.n, 1);
    EXPECT_EQ(kc.code[0], 27);
    // A finished sequence needs no wait.
    const uint8_t up[] = {27, '[', 'A'};
    EXPECT_EQ(pc::keydecode(up, 3, true, kc), 3);
    EXPECT_EQ(kc.n, 2);
    EXPECT_EQ(kc.code[1], 0x48);
}

TEST(Keydecode, AnyBytesAlwaysMakeProgressWithinTheBuffer) {
    std::mt19937 rng(12345);
    const uint8_t alphabet[] = {27, '[', 'O', ';', '1', '5', '~', 'A', 'P', 0xC3, 0xE2, 0x80, 0xA9, 0, 127, 'x'};
    uint8_t buf[24];
    for (int round = 0; round < 20000; ++round) {
        int len = 1 + static_cast<int>(rng() % sizeof buf);
        for (int i = 0; i < len; ++i)
            buf[i] = (rng() % 4) ? alphabet[rng() % sizeof alphabet] : static_cast<uint8_t>(rng());
        for (bool more : {true, false}) {
            pc::Keycodes kc;
            int used = pc::keydecode(buf, len, more, kc);
            ASSERT_GE(used, more ? 0 : 1);
            ASSERT_LE(used, len);
            ASSERT_GE(kc.n, 0);
            ASSERT_LE(kc.n, 2);
            if (kc.n == 2) { ASSERT_EQ(kc.code[0], 0); }
        }
    }
}

TEST(Keydecode, CursesKeysGiveThePcCodes) {
    const struct { int key; int n; int code; } cases[] = {
        {KEY_F(1), 2, 0x3B}, {KEY_F(10), 2, 0x44}, {KEY_UP, 2, 0x48}, {KEY_DOWN, 2, 0x50},
        {KEY_LEFT, 2, 0x4B}, {KEY_RIGHT, 2, 0x4D}, {KEY_HOME, 2, 0x47}, {KEY_END, 2, 0x4F},
        {KEY_PPAGE, 2, 0x49}, {KEY_NPAGE, 2, 0x51}, {KEY_IC, 2, 0x52}, {KEY_DC, 2, 0x53},
        // The keypad's corners and centre with Num Lock off.
        {KEY_A1, 2, 0x47}, {KEY_A3, 2, 0x49}, {KEY_B2, 2, 0x4C}, {KEY_C1, 2, 0x4F}, {KEY_C3, 2, 0x51},
        {KEY_ENTER, 1, 13}, {KEY_BACKSPACE, 1, 8}, {KEY_BTAB, 2, 0x0F},
        // The centre as the application cursor keys send it (ESC O E).
        {KEY_BEG, 2, 0x4C}, {KEY_SBEG, 2, 0x4C},
    };
    for (const auto& c : cases) {
        pc::Keycodes kc;
        ASSERT_TRUE(pc::cursekey(c.key, kc)) << c.key;
        EXPECT_EQ(kc.n, c.n) << c.key;
        EXPECT_EQ(kc.code[c.n - 1], c.code) << c.key;
    }
    pc::Keycodes kc;
    EXPECT_FALSE(pc::cursekey(KEY_MOUSE, kc));
    EXPECT_FALSE(pc::cursekey(KEY_F(20), kc));
}

// The extended keys of xterm-style descriptions (xterm-256color): the
// application keypad's middle row and column, its signs, and the cursor
// and editing keys with Shift (2), Alt (3), Ctrl (5) and their mixes.
TEST(Keydecode, KeysOfTheTerminalsDescriptionGiveThePcCodes) {
    const struct { const char* cap; const char* bytes; const char* keys; } cases[] = {
        {"ka2", "\x1bOx", "56 "}, {"kc2", "\x1bOr", "50 "}, {"kb1", "\x1bOt", "52 "}, {"kb3", "\x1bOv", "54 "},
        {"kpADD", "\x1bOk", "43 "}, {"kpSUB", "\x1bOm", "45 "}, {"kpMUL", "\x1bOj", "42 "},
        {"kpDIV", "\x1bOo", "47 "}, {"kpDOT", "\x1bOn", "46 "}, {"kpCMA", "\x1bOl", "44 "},
        {"kpZRO", "\x1bOp", "48 "}, {"kp5", "\x1bOE", "0,4C "},
        {"kUP", "\x1b[1;2A", "0,48 "}, {"kDN3", "\x1b[1;3B", "0,50 "}, {"kLFT5", "\x1b[1;5D", "0,4B "},
        {"kRIT7", "\x1b[1;7C", "0,4D "}, {"kHOM5", "\x1b[1;5H", "0,47 "}, {"kEND6", "\x1b[1;6F", "0,4F "},
        {"kPRV5", "\x1b[5;5~", "0,49 "}, {"kNXT3", "\x1b[6;3~", "0,51 "}, {"kIC5", "\x1b[2;5~", "0,52 "},
        {"kDC3", "\x1b[3;3~", "0,53 "},
    };
    for (const auto& c : cases) {
        pc::Keycodes kc;
        ASSERT_TRUE(pc::sequencekey(c.bytes, kc)) << c.cap;
        char got[16];
        if (kc.n == 1) std::snprintf(got, sizeof got, "%d ", kc.code[0]);
        else std::snprintf(got, sizeof got, "0,%X ", kc.code[1]);
        EXPECT_STREQ(got, c.keys) << c.cap;
    }
    // No bytes, bytes for no key, or for more than one.
    for (const char* bytes : {static_cast<const char*>(nullptr), "", "\x1b[200~", "\x1bOx\x1bOr", "ab"}) {
        pc::Keycodes kc;
        EXPECT_FALSE(pc::sequencekey(bytes, kc)) << testing::PrintToString(bytes ? std::string(bytes) : "null");
        EXPECT_EQ(kc.n, 0);
    }
}

TEST(Keydecode, TheCharacterSetGoesBothWays) {
    for (int c = 0x20; c < 0x7F; ++c) EXPECT_EQ(pc::cp437[c], c);
    // Each upper code has its own character, so it comes back as itself.
    for (int c = 0x80; c < 0x100; ++c) EXPECT_EQ(pc::fromunicode(pc::cp437[c]), c) << c;
    const struct { uint32_t cp; int code; } cases[] = {
        {0x2500, 0xC4}, {0x2551, 0xBA}, {0x2588, 0xDB}, {0x00E9, 0x82}, {0x20AC, -1}, {0x1F600, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(pc::fromunicode(c.cp), c.code) << c.cp;
}

}  // namespace
