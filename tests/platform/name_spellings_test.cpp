// The "%xx" spelling a Shift-JIS member name takes where it has no Unicode form, as the
// adapters' tools (unar, lsar) spell such bytes.
#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace {

TEST(NameSpellings, BytesOfNoCharacterAreSpeltAndTheRestKept) {
    struct Case {
        const char* shift_jis;
        const char* spelt;
    };
    const Case cases[] = {
        {"MEMO.TXT", "MEMO.TXT"},
        {"\x95\x5C\x8E\xA6.txt", "\x95\x5C\x8E\xA6.txt"},   // a trail byte 5Ch inside its character
        {"\x85\x40x.txt", "%85@x.txt"},                     // a lead byte of no character: the next is read anew
        {"a\x81.txt", "a%81.txt"},                          // a lead byte before no trail byte
        {"end\x81", "end%81"},                              // a lead byte at the end
        {"\xFD", "%fd"},
        {"%85", "%85"},                                     // a "%" itself stays as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(spell_bytes_without_character(c.shift_jis), c.spelt) << c.shift_jis;
}

}  // namespace
