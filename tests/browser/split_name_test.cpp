// Splitting "NAME.EXT" into a table row's name and extension fields.
#include "browser/file_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

FileTable table;

// Every row of the table, the spare row last.
std::vector<int> all_rows() {
    std::vector<int> rows;
    for (int row = 0; row < table.capacity(); ++row)
        rows.push_back(row);
    rows.push_back(FILE_TABLE_SPARE_ROW);
    return rows;
}

void fill_table(uint8_t byte) {
    for (const int row : all_rows())
        std::memset(&table[row], byte, sizeof(FileEntry));
}

// The byte offsets of the table's rows, counted as if they lay one after another, whose
// byte is not `byte`.
std::vector<size_t> bytes_other_than(uint8_t byte) {
    std::vector<size_t> offsets;
    size_t offset = 0;
    for (const int row : all_rows()) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&table[row]);
        for (size_t i = 0; i < sizeof(FileEntry); ++i, ++offset)
            if (bytes[i] != byte)
                offsets.push_back(offset);
    }
    return offsets;
}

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
        fill_table(0x5A);
        split_name_into_entry(c.text, table, 7);
        const FileEntry& entry = table[7];
        EXPECT_STREQ(entry.name, c.name);
        EXPECT_STREQ(entry.ext, c.ext);
        // The rest of both fields is cleared, nothing else of the table changes.
        for (size_t i = std::strlen(c.name); i < sizeof entry.name; ++i)
            EXPECT_EQ(entry.name[i], 0) << i;
        for (size_t i = std::strlen(c.ext); i < sizeof entry.ext; ++i)
            EXPECT_EQ(entry.ext[i], 0) << i;
        for (const size_t i : bytes_other_than(0x5A))
            ASSERT_TRUE(i >= 7 * sizeof(FileEntry) && i < 7 * sizeof(FileEntry) + 13) << i;
    }
}

TEST(SplitNameTest, SplitNameOutsideTheTableChangesNothing) {
    fill_table(0x5A);
    split_name_into_entry("A.B", table, -1);
    split_name_into_entry("A.B", table, table.capacity());
    split_name_into_entry("A.B", table, FILE_TABLE_SPARE_ROW - 1);
    EXPECT_EQ(bytes_other_than(0x5A), std::vector<size_t>{});
}

TEST(SplitNameTest, SplitNameIntoTheSpareRow) {
    fill_table(0x5A);
    split_name_into_entry("PACK.LZH", table, FILE_TABLE_SPARE_ROW);
    EXPECT_STREQ(table[FILE_TABLE_SPARE_ROW].name, "PACK");
    EXPECT_STREQ(table[FILE_TABLE_SPARE_ROW].ext, "LZH");
    EXPECT_EQ(table[0].name[0], 0x5A) << "the spare row lies apart from the rows";
}

}  // namespace
