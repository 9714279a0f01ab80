#include "platform/drives/short_names.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// The view of a directory of `host_names` as first listed, sorted by host name.
std::vector<ShortName> build_short_names(const std::vector<std::string>& host_names) {
    return ShortNameTable(host_names).entries();
}

std::string dos_of(const std::vector<ShortName>& view, const std::string& host) {
    for (const ShortName& entry : view)
        if (entry.host == host)
            return entry.dos;
    return "<missing>";
}

struct Shown {
    const char* host;
    std::string dos;
};

// Each name alone in its directory.
TEST(ShortNames, NamesShownAlone) {
    const Shown cases[] = {
        {"README.TXT", "README.TXT"},
        {"readme.txt", "README.TXT"},
        {"Makefile", "MAKEFILE"},
        {"a~1.c", "A~1.C"},
        {"Long File Name.txt", "LONGFI~1.TXT"},
        {"a.b.c.tar.gz", "ABCTAR~1.GZ"},
        {"my file.txt", "MYFILE~1.TXT"},
        {"x.t t", "X~1.TT"},
        {".bashrc", "BASHRC~1"},
        {".profile", "PROFIL~1"},
        {"..foo", "FOO~1"},
        {".tar.gz", "TAR~1.GZ"},
        {"foo.", "FOO~1"},
        {"abc.html", "ABC~1.HTM"},
        {"foo[1];x.c", "FOO_1_~1.C"},
        {"a+b=c.txt", "A_B_C~1.TXT"},
        {"q?*\\.c", "Q___~1.C"},
        {"tab\there", "TAB_HE~1"},
        {"...", "_~1"},
        {". .", "_~1"},
        {"a.[b]", "A~1._B_"},
        // CP932 names that round-trip.
        {"日本語.txt", "\x93\xFA\x96\x7B\x8C\xEA.TXT"},
        {"～.txt", "\x81\x60.TXT"},
        {"ｱｲｳ.txt", "\xB1\xB2\xB3.TXT"},
        // ヂ is 0x83 0x61: its trail byte is an 'a' and stays one.
        {"ヂ.txt", "\x83\x61.TXT"},
        // Cut at 6 bytes where the 6th would be a lead byte, and at 3 in the extension.
        {"a日本語のファイル.txt", "A\x93\xFA\x96\x7B~1.TXT"},
        {"日本語のファイル.txt", "\x93\xFA\x96\x7B\x8C\xEA~1.TXT"},
        {"メモ.テキスト", "\x83\x81\x83\x82~1.\x83\x65"},
        // Unrepresentable: emoji, WAVE DASH (comes back as FULLWIDTH TILDE), YEN SIGN (comes
        // back as '\'), an IBM extension kanji, invalid UTF-8.
        {"😀.txt", "_~1.TXT"},
        {"〜.txt", "_~1.TXT"},
        {"a¥b", "A_B~1"},
        {"髙橋.txt", "_\x8B\xB4~1.TXT"},
        {"\xFF\xFE" "ab", "__AB~1"},
        {"ab\xE6\x97", "AB__~1"},   // each bad byte on its own
    };
    for (const Shown& c : cases) {
        const auto view = build_short_names({c.host});
        ASSERT_EQ(view.size(), 1u) << c.host;
        EXPECT_EQ(view[0].dos, c.dos) << c.host;
        EXPECT_TRUE(is_valid_short_name(view[0].dos)) << c.host;
    }
}

TEST(ShortNames, ViewIsSortedWithoutDotEntries) {
    const auto view = build_short_names({"b", ".", "a", "..", "C", "a"});
    ASSERT_EQ(view.size(), 3u);
    EXPECT_EQ(view[0], (ShortName{"C", "C"}));
    EXPECT_EQ(view[1], (ShortName{"a", "A"}));
    EXPECT_EQ(view[2], (ShortName{"b", "B"}));
}

TEST(ShortNames, CollidingAliasesCountUp) {
    const auto view = build_short_names({"longname2.txt", "longname1.txt", "longname3.doc"});
    EXPECT_EQ(dos_of(view, "longname1.txt"), "LONGNA~1.TXT");
    EXPECT_EQ(dos_of(view, "longname2.txt"), "LONGNA~2.TXT");
    EXPECT_EQ(dos_of(view, "longname3.doc"), "LONGNA~1.DOC");
}

TEST(ShortNames, UpperCasingOntoAnotherNameGivesTheLaterOneAnAlias) {
    const auto view = build_short_names({"readme.txt", "README.TXT", "Readme.txt"});
    // Byte order: "README.TXT" < "Readme.txt" < "readme.txt".
    EXPECT_EQ(dos_of(view, "README.TXT"), "README.TXT");
    EXPECT_EQ(dos_of(view, "Readme.txt"), "README~1.TXT");
    EXPECT_EQ(dos_of(view, "readme.txt"), "README~2.TXT");
}

TEST(ShortNames, AliasesSkipPlainNamesEvenWhenTheseSortLater) {
    const auto view = build_short_names({"longname1.txt", "longname2.txt", "longna~1.txt"});
    EXPECT_EQ(dos_of(view, "longna~1.txt"), "LONGNA~1.TXT");
    EXPECT_EQ(dos_of(view, "longname1.txt"), "LONGNA~2.TXT");
    EXPECT_EQ(dos_of(view, "longname2.txt"), "LONGNA~3.TXT");
}

TEST(ShortNames, TenthAliasCutsTheBaseFurther) {
    std::vector<std::string> names;
    for (int i = 10; i <= 21; ++i)
        names.push_back("longname" + std::to_string(i) + ".txt");
    for (int i = 10; i <= 21; ++i)
        names.push_back("日本語のファイル" + std::to_string(i));
    const auto view = build_short_names(names);
    EXPECT_EQ(dos_of(view, "longname18.txt"), "LONGNA~9.TXT");
    EXPECT_EQ(dos_of(view, "longname19.txt"), "LONGN~10.TXT");
    EXPECT_EQ(dos_of(view, "longname21.txt"), "LONGN~12.TXT");
    // 5 bytes left would split 語: the base keeps 4.
    EXPECT_EQ(dos_of(view, "日本語のファイル18"), "\x93\xFA\x96\x7B\x8C\xEA~9");
    EXPECT_EQ(dos_of(view, "日本語のファイル19"), "\x93\xFA\x96\x7B~10");
    for (const ShortName& entry : view)
        EXPECT_TRUE(is_valid_short_name(entry.dos)) << entry.dos;
}

TEST(ShortNames, ShownNamesAreUniqueAndStable) {
    std::vector<std::string> names = {"Long File Name.txt", "long file name.txt", "LONGFI~1.TXT",
                                      "longfile", "LONGFILE", "日本語.txt", "日本語.TXT",
                                      "😀.txt", "〜.txt", "_.txt", ".bashrc", "bashrc"};
    const auto view = build_short_names(names);
    ASSERT_EQ(view.size(), names.size());
    std::vector<std::string> shown;
    for (const ShortName& entry : view)
        shown.push_back(entry.dos);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end());

    std::reverse(names.begin(), names.end());
    EXPECT_EQ(build_short_names(names), view);

    // A name sorting after all the others leaves the earlier aliases alone.
    names.push_back("zzzzzzzzzz");
    const auto grown = build_short_names(names);
    for (const ShortName& entry : view)
        EXPECT_EQ(dos_of(grown, entry.host), entry.dos);
}

TEST(ShortNames, Find) {
    const ShortNameTable table(
        {"README.TXT", "readme.txt", "longname1.txt", "longname2.txt", "日本語.txt", "ア.txt"});
    const struct {
        std::string dos;
        std::string host;   // "" for none
    } cases[] = {
        {"README.TXT", "README.TXT"},
        {"readme.txt", "README.TXT"},
        {"README~1.TXT", "readme.txt"},
        {"readme~1.TXT", "readme.txt"},
        {"LONGNA~2.TXT", "longname2.txt"},
        {"longna~1.txt", "longname1.txt"},
        {"\x93\xFA\x96\x7B\x8C\xEA.txt", "日本語.txt"},
        {"\x83\x41.tXt", "ア.txt"},
        // ヂ (0x83 0x61) is not ア (0x83 0x41) in another case.
        {"\x83\x61.TXT", ""},
        {"longname1.txt", ""},
        {"LONGNA~3.TXT", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::optional<ShortName> found = table.find(c.dos);
        EXPECT_EQ(found ? found->host : "", c.host) << c.dos;
        if (found) {
            ASSERT_TRUE(table.dos_name_of(found->host).has_value());
            EXPECT_EQ(*table.dos_name_of(found->host), found->dos);
        }
    }
}

// A long name found in any ASCII case; spelt exactly where two differ only in case.
TEST(ShortNames, FindLongName) {
    const ShortNameTable table({"My Documents", "Twin Name", "twin name", "日本語のディレクトリ", "short"});
    const struct {
        std::string long_name;
        std::string host;   // "" for none
    } cases[] = {
        {"My Documents", "My Documents"},
        {"MY DOCUMENTS", "My Documents"},
        {"my documents", "My Documents"},
        {"My Document", ""},
        {"Twin Name", "Twin Name"},
        {"twin name", "twin name"},
        {"TWIN NAME", ""},   // which of the two is not told
        {"日本語のディレクトリ", "日本語のディレクトリ"},
        {"SHORT", "short"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const std::optional<ShortName> found = table.find_long_name(c.long_name);
        EXPECT_EQ(found ? found->host : "", c.host) << c.long_name;
        if (found) {
            EXPECT_EQ(found->dos, *table.dos_name_of(found->host)) << c.long_name;
        }
    }
}

// Names coming and going one at a time: every name keeps its DOS name while it stays, the DOS
// names are unique and valid, a new name shows as itself when that is free, and a directory
// listed again keeps what its previous view gave.
TEST(ShortNames, NamesKeepTheirDosNamesWhileOthersComeAndGo) {
    const std::vector<std::string> names = {
        "readme.txt", "README.TXT", "Readme.txt", "longname1.txt", "longname2.txt", "longna~1.txt",
        "LONGNA~2.TXT", "a~1.c", "a b.c", "ab.c", "日本語.txt", "日本語.TXT", "😀.txt", "_~1.TXT",
        "plain.dat", "other", ".bashrc", "BASHRC~1"};
    uint32_t seed = 12345;
    const auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 40; ++round) {
        ShortNameTable table;
        std::map<std::string, std::string> given;   // host -> DOS name, for those present
        for (int step = 0; step < 60; ++step) {
            const std::string& name = names[next() % names.size()];
            if (given.count(name)) {
                table.remove(name);
                given.erase(name);
            } else {
                std::set<std::string> taken;
                for (const auto& [host, dos] : given)
                    taken.insert(dos);
                table.add(name);
                ASSERT_TRUE(table.dos_name_of(name).has_value()) << name;
                given[name] = *table.dos_name_of(name);
                const std::vector<ShortName> alone = build_short_names({name});
                if (alone[0].dos.find('~') == std::string::npos && !taken.count(alone[0].dos)) {
                    EXPECT_EQ(given[name], alone[0].dos) << "a free plain name is taken: " << name;
                }
            }
            std::set<std::string> shown;
            for (const ShortName& entry : table.entries()) {
                ASSERT_EQ(given.at(entry.host), entry.dos) << "round " << round << " step " << step;
                ASSERT_TRUE(is_valid_short_name(entry.dos)) << entry.dos;
                ASSERT_TRUE(shown.insert(entry.dos).second) << "shown twice: " << entry.dos;
                ASSERT_EQ(table.find(entry.dos), std::optional<ShortName>(entry)) << entry.host;
            }
            ASSERT_EQ(shown.size(), given.size());
            std::vector<std::string> present;
            for (const auto& [host, dos] : given)
                present.push_back(host);
            ASSERT_EQ(ShortNameTable(present, table).entries(), table.entries()) << "listed again";
        }
    }
}

// Thousands of names, most of them going and new ones coming in their place: every DOS name
// shown finds its entry, and one given up finds nothing, however the index's runs of places
// were filled.
TEST(ShortNames, EveryShownNameIsFoundAfterThousandsComeAndGo) {
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back(i % 2 ? "long name " + std::to_string(i) + ".txt" : "f" + std::to_string(i) + ".c");
    ShortNameTable table(names);
    std::set<std::string> given_up;
    for (int i = 0; i < 3000; ++i) {
        if (i % 3 == 0)
            continue;
        given_up.insert(*table.dos_name_of(names[size_t(i)]));
        table.remove(names[size_t(i)]);
    }
    for (int i = 0; i < 1000; ++i)
        table.add("new name " + std::to_string(i) + ".txt");
    std::set<std::string> shown;
    for (const ShortName& entry : table.entries()) {
        ASSERT_EQ(table.find(entry.dos), std::optional<ShortName>(entry)) << entry.host;
        shown.insert(entry.dos);
    }
    ASSERT_EQ(shown.size(), 2000u);
    for (const std::string& dos : given_up) {
        if (!shown.count(dos)) {
            ASSERT_EQ(table.find(dos), std::nullopt) << dos;
        }
    }
}

TEST(ShortNames, ADeletedAliasRenumbersNothing) {
    ShortNameTable table({"long name 0.txt", "long name 1.txt", "long name 2.txt"});
    ASSERT_EQ(*table.dos_name_of("long name 2.txt"), "LONGNA~3.TXT");
    table.remove("long name 0.txt");
    EXPECT_EQ(*table.dos_name_of("long name 1.txt"), "LONGNA~2.TXT");
    EXPECT_EQ(*table.dos_name_of("long name 2.txt"), "LONGNA~3.TXT");
    EXPECT_FALSE(table.find("LONGNA~1.TXT"));
    table.add("long name 9.txt");
    EXPECT_EQ(*table.dos_name_of("long name 9.txt"), "LONGNA~1.TXT") << "the lowest free number";
    // Listed again with one more name from elsewhere: the old ones keep theirs.
    const ShortNameTable again({"long name 1.txt", "long name 2.txt", "long name 9.txt", "long name 5.txt"}, table);
    EXPECT_EQ(*again.dos_name_of("long name 1.txt"), "LONGNA~2.TXT");
    EXPECT_EQ(*again.dos_name_of("long name 5.txt"), "LONGNA~4.TXT");
    EXPECT_EQ(ShortNameTable({"long name 1.txt", "long name 2.txt"}).entries(),
              build_short_names({"long name 1.txt", "long name 2.txt"}))
        << "a first listing numbers in sorted order";
}

TEST(ShortNames, HostNameForNew) {
    const struct {
        std::string dos;
        bool ok;
        std::string host;
    } cases[] = {
        {"README.TXT", true, "readme.txt"},
        {"A~1.C", true, "a~1.c"},
        {"\x93\xFA\x96\x7B\x8C\xEA.TXT", true, "日本語.txt"},
        {"\x83\x41\x83\x43.DOC", true, "アイ.doc"},   // trail bytes 'A' and 'C' stay
        {"\xB1.TXT", true, "ｱ.txt"},
        {"", false, ""},
        {".", false, ""},
        {"..", false, ""},
        {"A/B", false, ""},
        {std::string("A\0B", 3), false, ""},
        {"\x81", false, ""},
        {"\xFF.TXT", false, ""},
    };
    for (const auto& c : cases) {
        std::string host = "unchanged";
        EXPECT_EQ(host_name_for_new(c.dos, host), c.ok) << c.dos;
        EXPECT_EQ(host, c.ok ? c.host : "unchanged") << c.dos;
    }
}

TEST(ShortNames, HostNameAsTyped) {
    const struct {
        const char* typed;
        bool ok;
        const char* host;
    } cases[] = {
        {"Readme.md", true, "Readme.md"},            // case and all
        {"readme.md", true, "readme.md"},
        {"README.MD", true, "readme.md"},            // capitals alone: as the DOS side spells names
        {"\"NEWS\"", true, "NEWS"},                   // quoted: exactly
        {"\"my long report 2024.txt\"", true, "my long report 2024.txt"},
        {"\"a.b.c.tar.gz\"", true, "a.b.c.tar.gz"},
        {"\"\x93\xFA\x96\x7B\x8C\xEA \x83\x81\x83\x82.txt\"", true, "日本語 メモ.txt"},
        {"\"\x83\x5C\"", true, "ソ"},               // a trail byte '\\' is no separator
        {"ninechars.txt", false, ""},                // a long name needs its quotes
        {"my report.txt", false, ""},
        {"\"\"", false, ""},
        {"\".\"", false, ""},
        {"\"..\"", false, ""},
        {"\"a/b\"", false, ""},
        {"\"a\\b\"", false, ""},
        {"\"wild*\"", false, ""},
        {"\"what?\"", false, ""},
        {"\"tab\there\"", false, ""},
        {"\"a\"b\"", false, ""},
    };
    for (const auto& c : cases) {
        std::string host = "unchanged";
        EXPECT_EQ(host_name_as_typed(c.typed, host), c.ok) << c.typed;
        EXPECT_EQ(host, c.ok ? c.host : "unchanged") << c.typed;
    }
}

TEST(ShortNames, ValidShortNames) {
    const char* valid[] = {
        "A", "ABCDEFGH", "ABCDEFGH.TXT", "readme.txt", "A.B", "~$!#%&'(.)-@", "^_`{}",
        "\x93\xFA\x96\x7B\x8C\xEA.TXT",            // 6 bytes
        "\x93\xFA\x96\x7B\x8C\xEA\x82\xA0.\x83\x65",   // 8 and 2 bytes
        "\x83\x5C.TXT",   // ソ: its trail byte is '\'
        "\x95\x5C",       // 表
        "\xB1\xB2",
    };
    for (const char* name : valid)
        EXPECT_TRUE(is_valid_short_name(name)) << name;

    const std::string invalid[] = {
        "", ".", "..", ".A", "A.", "ABCDEFGHI", "A.TXTX", "A.B.C", "A B", " A",
        "A\"", "A*", "A+", "A,", "A/", "A:", "A;", "A<", "A=", "A>", "A?", "A[", "A\\", "A]", "A|",
        "A\x01", "A\x7F", std::string("A\0", 2),
        "\x93\xFA\x96\x7B\x8C\xEA\x82\xA0\x82\xA2",   // 10 bytes
        "ABCDEFG\x93\xFA",                             // 9 bytes
        "A.\x93\xFA\x96\x7B",                          // extension of 4 bytes
        "\x83",                                         // lead byte alone
        "A\x83.TXT",                                    // lead byte before '.'
        "\x80", "\xA0", "\xFD",
    };
    for (const std::string& name : invalid)
        EXPECT_FALSE(is_valid_short_name(name)) << name;
}

}  // namespace
