// Splitting "NAME.EXT" into a table row's name and extension fields.
#include "browser/file_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

FileTable table;

TEST(SplitNameTest, SplitNameIntoEntry) {
    struct Case {
        const char* text;
        const char* name;
        const char* ext;
    };
    const Case cases[] = {
        {"README", "README", ""},
        {"A.B.C", "A", "B.C"},
        {"QUEN.EXE", "QUEN", "EXE"},
        {"NAME.", "NAME", ""},
        {".X", "", "X"},
        {"ABCDEFGHIJ.LONG", "ABCDEFGH", "LON"},     // cut to the fields
        {"ABCDEFG\x88\x9F.\x88\x9F\x88\x9F", "ABCDEFG", "\x88\x9F"},   // no half characters
        {"\x95\x5C.TXT", "\x95\x5C", "TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::memset(&table, 0x5A, sizeof table);
        split_name_into_entry(c.text, table, 7);
        const FileEntry& entry = table[7];
        EXPECT_STREQ(entry.name, c.name);
        EXPECT_STREQ(entry.ext, c.ext);
        // The rest of both fields is cleared, nothing else of the table changes.
        for (size_t i = std::strlen(c.name); i < sizeof entry.name; ++i)
            EXPECT_EQ(entry.name[i], 0) << i;
        for (size_t i = std::strlen(c.ext); i < sizeof entry.ext; ++i)
            EXPECT_EQ(entry.ext[i], 0) << i;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&table);
        for (size_t i = 0; i < sizeof table; ++i) {
            if (i < 7 * sizeof(FileEntry) || i >= 7 * sizeof(FileEntry) + 13) {
                ASSERT_EQ(bytes[i], 0x5A) << i;
            }
        }
    }
}

TEST(SplitNameTest, SplitNameOutsideTheTableChangesNothing) {
    std::memset(&table, 0x5A, sizeof table);
    split_name_into_entry("A.B", table, -1);
    split_name_into_entry("A.B", table, FILE_TABLE_CAPACITY);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&table);
    for (size_t i = 0; i < sizeof table; ++i)
        ASSERT_EQ(bytes[i], 0x5A) << i;
}

}  // namespace
