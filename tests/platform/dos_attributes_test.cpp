#include "platform/drives/dos_attributes.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <sys/stat.h>

namespace {

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += char(b);
    return s;
}

// Samba's blob for version 5: empty hex text, padding, version and level, valid_flags,
// attrib, create_time.
const std::string V5_BLOB = bytes({0, 0, 5, 0, 5, 0, 0, 0, 0x11, 0, 0, 0, 0x22, 0, 0, 0,
                                   1, 2, 3, 4, 5, 6, 7, 8});
// Version 3 with its hex text: "0x21" NUL, pad, version, level, pad, valid_flags, attrib,
// ea_size, size, alloc_size, create_time, change_time.
const std::string V3_BLOB = std::string("0x21", 4) +
                            bytes({0, 0, 3, 0, 3, 0, 0, 0, 1, 0, 0, 0, 0x21, 0, 0, 0}) +
                            std::string(36, '\0');

TEST(DosAttrib, Parse) {
    const struct {
        std::string value;
        std::optional<uint8_t> attributes;
    } cases[] = {
        {"0x20", 0x20},
        {std::string("0x22\0", 5), 0x22},
        {"0x0", 0x00},
        {"0X2f", 0x2F},
        {"0x80", 0x00},   // FILE_ATTRIBUTE_NORMAL is no MS-DOS bit
        {"0x2026", 0x26},
        {"0xffffffff", 0x3F},
        {V5_BLOB, 0x22},
        {V3_BLOB, 0x21},
        // Version 1 with hex text: attrib is the first field.
        {std::string("0x3\0", 4) + bytes({1, 0, 1, 0, 0x03, 0, 0, 0}), 0x03},
        // Version 2: flags, then attrib.
        {std::string("0x6\0", 4) + bytes({2, 0, 2, 0, 9, 9, 9, 9, 0x06, 0, 0, 0}), 0x06},
        // Samba 4 user.DosAttrib, versions 1 and 2.
        {bytes({1, 0, 1, 0, 0x20, 0, 0, 0}), 0x20},
        {bytes({2, 0, 2, 0, 1, 0, 0, 0, 0x02, 0, 0, 0}), 0x02},
        // No good.
        {"", std::nullopt},
        {std::string("\0", 1), std::nullopt},
        {"0x", std::nullopt},
        {"20", std::nullopt},
        {"0x2g", std::nullopt},
        {"0x123456789", std::nullopt},
        {" 0x20", std::nullopt},
        {"hello", std::nullopt},
        {bytes({0xFF, 0xFF, 0xFF, 0xFF}), std::nullopt},
        {std::string("0x20\0\0", 6), std::nullopt},
        {bytes({0, 0, 5, 0, 4, 0, 0, 0, 0x11, 0, 0, 0, 0x22, 0, 0, 0}), std::nullopt},   // level
        {bytes({0, 0, 6, 0, 6, 0, 0, 0, 0x11, 0, 0, 0, 0x22, 0, 0, 0}), std::nullopt},   // version
        {bytes({0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0x22, 0, 0, 0}), std::nullopt},
        {bytes({0, 0, 5, 0, 5, 0, 0, 0, 0x10, 0, 0, 0, 0x22, 0, 0, 0}), std::nullopt},   // no attrib flag
        {std::string("zz\0", 3) + V5_BLOB.substr(2), std::nullopt},   // text not hex
        {bytes({1, 0, 2, 0, 0x20, 0, 0, 0}), std::nullopt},
        {bytes({2, 0, 2, 0, 1, 0, 0, 0}), std::nullopt},
    };
    for (const auto& c : cases) {
        uint8_t attributes = 0xEE;
        EXPECT_EQ(parse_dos_attrib_xattr(c.value, attributes), c.attributes.has_value()) << c.value;
        EXPECT_EQ(attributes, c.attributes.value_or(0xEE)) << c.value;   // untouched when refused
    }
}

TEST(DosAttrib, TruncatedBlobsAreRefused) {
    for (const std::string& blob : {V5_BLOB, V3_BLOB}) {
        const size_t needed = blob == V5_BLOB ? 16 : 20;   // through the attrib
        for (size_t length = 6; length < blob.size(); ++length) {
            uint8_t attributes;
            EXPECT_EQ(parse_dos_attrib_xattr(blob.substr(0, length), attributes), length >= needed) << length;
        }
    }
}

TEST(DosAttrib, FormatAndReadBack) {
    EXPECT_EQ(format_dos_attrib_xattr(0x20), std::string("0x20\0", 5));
    EXPECT_EQ(format_dos_attrib_xattr(0x00), std::string("0x0\0", 4));
    for (int a = 0; a <= 0x3F; ++a) {
        uint8_t back;
        ASSERT_TRUE(parse_dos_attrib_xattr(format_dos_attrib_xattr(uint8_t(a)), back));
        EXPECT_EQ(back, a);
    }
}

TEST(DosAttributes, OfHostEntries) {
    const mode_t file = S_IFREG;
    const mode_t dir = S_IFDIR;
    const struct {
        mode_t mode;
        bool has_stored;
        uint8_t stored;
        uint8_t expected;
    } cases[] = {
        {file | 0644, false, 0, DOS_ATTR_ARCHIVE},
        {file | 0444, false, 0, DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE},
        {file | 0464, false, 0, DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE},   // group write only
        {file | 0200, false, 0, DOS_ATTR_ARCHIVE},
        {file | 0644, true, 0x00, 0},
        {file | 0644, true, DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM, DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM},
        {file | 0644, true, DOS_ATTR_READ_ONLY, 0},   // read-only comes from the mode
        {file | 0444, true, 0x00, DOS_ATTR_READ_ONLY},
        {file | 0644, true, DOS_ATTR_VOLUME | DOS_ATTR_DIRECTORY, 0},
        {dir | 0755, false, 0, DOS_ATTR_DIRECTORY},
        {dir | 0555, false, 0, DOS_ATTR_DIRECTORY},
        {dir | 0755, true, DOS_ATTR_ARCHIVE, DOS_ATTR_DIRECTORY | DOS_ATTR_ARCHIVE},
        {dir | 0755, true, DOS_ATTR_HIDDEN | DOS_ATTR_READ_ONLY, DOS_ATTR_DIRECTORY | DOS_ATTR_HIDDEN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos_attributes_of(c.mode, c.has_stored, c.stored), c.expected)
            << std::oct << c.mode << " stored " << int(c.stored);
}

TEST(DosAttributes, ModeForReadOnly) {
    const struct {
        mode_t mode;
        bool read_only;
        mode_t expected;
    } cases[] = {
        {S_IFREG | 0664, true, S_IFREG | 0444},
        {S_IFREG | 0666, true, S_IFREG | 0444},
        {S_IFREG | 04755, true, S_IFREG | 04555},
        {S_IFREG | 0444, false, S_IFREG | 0644},
        {S_IFREG | 0664, false, S_IFREG | 0664},
        {S_IFREG | 0444, true, S_IFREG | 0444},
        {S_IFDIR | 0755, true, S_IFDIR | 0755},
        {S_IFDIR | 0555, false, S_IFDIR | 0555},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mode_for_read_only(c.mode, c.read_only), c.expected) << std::oct << c.mode;
}

class DosTime : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ"))
            saved_ = tz;
        use_zone("UTC");
    }
    void TearDown() override {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    static void use_zone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

constexpr std::time_t FIRST = 315532800;    // 1980-01-01 00:00:00 UTC
constexpr std::time_t LAST = 4354819198;    // 2107-12-31 23:59:58 UTC
constexpr uint16_t FIRST_DATE = 0x0021;     // 1980-01-01
constexpr uint16_t LAST_DATE = 0xFF9F;      // 2107-12-31
constexpr uint16_t LAST_TIME = 0xBF7D;      // 23:59:58

TEST_F(DosTime, PackedValues) {
    const struct {
        std::time_t t;
        uint16_t date;
        uint16_t time;
    } cases[] = {
        {1715953532, 0x58B1, 0x6DB0},   // 2024-05-17 13:45:32
        {1715953533, 0x58B1, 0x6DB0},   // :33 rounds down
        {FIRST, FIRST_DATE, 0},
        {FIRST - 1, FIRST_DATE, 0},
        {0, FIRST_DATE, 0},
        {-86400 * 365, FIRST_DATE, 0},
        {std::numeric_limits<std::time_t>::min(), FIRST_DATE, 0},
        {LAST, LAST_DATE, LAST_TIME},
        {LAST + 1, LAST_DATE, LAST_TIME},
        {LAST + 2, LAST_DATE, LAST_TIME},
        {std::numeric_limits<std::time_t>::max(), LAST_DATE, LAST_TIME},
        {951782400, 0x285D, 0},         // 2000-02-29
        {1704067199, 0x579F, 0xBF7D},   // 2023-12-31 23:59:59
    };
    for (const auto& c : cases) {
        uint16_t date = 0, time = 0;
        dos_date_time_of(c.t, date, time);
        EXPECT_EQ(date, c.date) << c.t;
        EXPECT_EQ(time, c.time) << c.t;
    }
}

TEST_F(DosTime, RoundTrips) {
    const std::time_t times[] = {FIRST, FIRST + 2, 951782400, 1715953532, 1715953533, 4102444799, LAST};
    for (std::time_t t : times) {
        uint16_t date, time;
        dos_date_time_of(t, date, time);
        EXPECT_EQ(host_time_of(date, time), t - t % 2) << t;
    }
    const struct {
        uint16_t date;
        uint16_t time;
    } packed[] = {{FIRST_DATE, 0}, {LAST_DATE, LAST_TIME}, {0x58B1, 0x6DB0}, {0x285D, 0x0001}};
    for (const auto& p : packed) {
        uint16_t date, time;
        dos_date_time_of(host_time_of(p.date, p.time), date, time);
        EXPECT_EQ(date, p.date);
        EXPECT_EQ(time, p.time);
    }
}

TEST_F(DosTime, InvalidPackedValuesAreClamped) {
    const auto at = [](int year, int month, int day, int hour, int minute, int second) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        return timegm(&tm);
    };
    const struct {
        uint16_t date;
        uint16_t time;
        std::time_t expected;
    } cases[] = {
        {0x5801, 0, at(2024, 1, 1, 0, 0, 0)},          // month 0
        {0x59A1, 0, at(2024, 12, 1, 0, 0, 0)},         // month 13
        {0x59E1, 0, at(2024, 12, 1, 0, 0, 0)},         // month 15
        {0x58A0, 0, at(2024, 5, 1, 0, 0, 0)},          // day 0
        {0x585F, 0, at(2024, 2, 29, 0, 0, 0)},         // February 31st, leap year
        {0x565F, 0, at(2023, 2, 28, 0, 0, 0)},
        {0x58DF, 0, at(2024, 6, 30, 0, 0, 0)},         // June 31st
        {0x58B1, 0xFFFF, at(2024, 5, 17, 23, 59, 58)}, // hour 31, minute 63, second 62
        {0x0000, 0x0000, at(1980, 1, 1, 0, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host_time_of(c.date, c.time), c.expected) << std::hex << c.date << " " << c.time;
}

TEST_F(DosTime, UsesLocalTime) {
    use_zone("JST-9");
    const std::time_t jst_1980 = FIRST - 9 * 3600;   // 1980-01-01 00:00:00 JST
    const struct {
        std::time_t t;
        uint16_t date;
        uint16_t time;
    } cases[] = {
        {jst_1980, FIRST_DATE, 0},
        {jst_1980 - 1, FIRST_DATE, 0},
        {FIRST - 1, FIRST_DATE, 0x477D},   // 08:59:58 JST
    };
    for (const auto& c : cases) {
        uint16_t date, time;
        dos_date_time_of(c.t, date, time);
        EXPECT_EQ(date, c.date) << c.t;
        EXPECT_EQ(time, c.time) << c.t;
    }
    EXPECT_EQ(host_time_of(FIRST_DATE, 0), jst_1980);
}

}  // namespace
