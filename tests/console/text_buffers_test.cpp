// The Shift-JIS walks and bounded copies of the fixed text buffers: a double-byte character
// is never split, and its second byte (5Ch is also "\") is never taken for a character.
#include "console/text_buffers.h"
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(TextBuffersTest, FindsOnlyCharactersOfTheirOwn) {
    struct Case {
        const char* text;
        char c;
        int first;   // offset, -1 for none
        int last;
    };
    const Case cases[] = {
        {"A\\B\\C", '\\', 1, 3},
        {"\x95\x5C", '\\', -1, -1},              // the second byte of a double-byte character
        {"\x95\x5C\\\x95\x5C", '\\', 2, 2},
        {"\\\x95\x5C", '\\', 0, 0},
        {"AB\x95", '\x95', 2, 2},                 // a lead byte before the NUL is a character
        {"NAME.EXT.", '.', 4, 8},
        {"", '.', -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* first = find_first_char(c.text, c.c);
        const char* last = find_last_char(c.text, c.c);
        EXPECT_EQ(first == nullptr ? -1 : int(first - c.text), c.first);
        EXPECT_EQ(last == nullptr ? -1 : int(last - c.text), c.last);
    }
}

TEST(TextBuffersTest, CopiesTheTextBeforeAPlaceWithoutSplittingACharacter) {
    struct Case {
        const char* text;
        int end;   // offset of `end`, -1 for null
        const char* copied;
        bool whole;
    };
    const Case cases[] = {
        {"README.TXT", 6, "README", true},
        {"README.TXT", -1, "README.T", false},
        {"ABCDEFG\x88\x9F.X", 9, "ABCDEFG", false},   // the character past 8 bytes left out
        {"\x88\x9F\x88\x9F", 3, "\x88\x9F\x88\x9F", true},   // begun before `end`: whole
        {"AB", 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[9];
        std::memset(out, 'Z', sizeof out);
        const char* end = c.end < 0 ? nullptr : c.text + c.end;
        EXPECT_EQ(copy_text_before(out, c.text, end), c.whole);
        EXPECT_STREQ(out, c.copied);
    }
}

TEST(TextBuffersTest, CutsInPlaceToTheCapacity) {
    struct Case {
        const char* text;
        size_t capacity;
        const char* cut;
    };
    const Case cases[] = {
        {"ABCDEFGHIJ", 9, "ABCDEFGH"},
        {"ABCDEFG\x88\x9F", 9, "ABCDEFG"},
        {"ABCDEF\x88\x9F", 9, "ABCDEF\x88\x9F"},
        {"AB", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        cut_text(text.data(), c.capacity);
        EXPECT_STREQ(text.c_str(), c.cut);
    }
}

}  // namespace
