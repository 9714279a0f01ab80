// The whole-floppy copy over the disk BIOS: which cylinders are formatted, written and read
// back, the format found by trial, the destination check, ESC and the faults, and the
// progress line.
#include "disk/floppy_copy.h"

#include "platform/dos/files.h"
#include "platform/little_endian.h"
#include "platform/pc98/disk_bios.h"
#include "platform/pc98/keyboard.h"
#include "platform/pc98/memory.h"
#include "platform/pc98/ports.h"
#include "support/disk_images.h"
#include "support/temp_drive.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Seen {
    uint8_t ah;
    uint8_t al;
    uint8_t cylinder;
    uint8_t head;
};

std::vector<Seen> requests;
void (*on_request)(const DiskBiosRequest&, DiskBiosResult&) = nullptr;

void record_request(const DiskBiosRequest& r, DiskBiosResult& result) {
    requests.push_back({r.ah, r.al, r.cl, r.dh});
    if (on_request)
        on_request(r, result);
}

int count_of(uint8_t ah, uint8_t al) {
    int n = 0;
    for (const Seen& s : requests)
        n += s.ah == ah && s.al == al;
    return n;
}

// What a freshly formatted disk holds: the system area mkfs.fat writes, every other byte the
// fill byte.
std::vector<uint8_t> formatted_disk(FloppyKind kind) {
    std::vector<uint8_t> raw = make_fat_floppy(kind);
    const uint16_t sector = load_le16(&raw[11]);
    const uint32_t system_sectors = load_le16(&raw[14]) + raw[16] * load_le16(&raw[22]) + load_le16(&raw[17]) * 32 / sector;
    std::fill(raw.begin() + long(system_sectors * sector), raw.end(), FLOPPY_FILL_BYTE);
    return raw;
}

// The text of row `row` from `column`, `length` characters, as stored in text VRAM.
std::string screen_text(int column, int row, int length) {
    std::string text;
    for (int i = 0; i < length; ++i)
        text += char(mem_read_word(0xA000, uint16_t(2 * (row * 80 + column + i))) & 0xFF);
    return text;
}

// `scan` goes down and becomes the last key event (what the keys before typed is flushed).
void press(uint8_t scan) {
    typeahead_flush();
    keyboard_tap(scan, 0);
    for (int poll = 0; poll < 4 && in_port(0x41) != scan; ++poll)
        typeahead_flush();
    ASSERT_EQ(in_port(0x41), scan);
}

// A key other than ESC was the last one, as when the user started the copy.
void press_a_key() { press(SCAN_RETURN); }

class FloppyCopy : public testing::Test {
protected:
    void SetUp() override {
        requests.clear();
        on_request = nullptr;
    }
    // A: and B: floppy images (B: made by the copy when `destination` is not given).
    void map(const std::vector<uint8_t>& source, const std::vector<uint8_t>* destination = nullptr) {
        write_bytes(drive.host("src.hdm"), source);
        if (destination)
            write_bytes(drive.host("dst.hdm"), *destination);
        map_drives_for_test({"A=" + drive.host("src.hdm"), "B=new:" + drive.host("dst.hdm"), "C=" + drive.root()});
        set_disk_bios_observer(record_request);
        press_a_key();
    }
    ErrorCode copy(DeviceType source_type = DEVICE_2HD_144, DeviceType destination_type = DEVICE_2HD_144) {
        requests.clear();
        return copy_floppy(0x90, source_type, 0x91, destination_type, 10, 12);
    }
    TempDrive drive;
};

// An empty disk: every cylinder formatted, only the one holding the boot sector, FATs and
// root directory written and read back; the copy is the disk byte for byte.
TEST_F(FloppyCopy, EmptyDiskIsFormattedThroughoutAndWrittenWhereItHoldsData) {
    const std::vector<uint8_t> source = formatted_disk(FloppyKind::MB_125);
    map(source);
    ASSERT_EQ(copy(), ERR_NONE);
    EXPECT_EQ(count_of(0x5D, 0x91), 154) << "both tracks of every cylinder";
    EXPECT_EQ(count_of(0xD5, 0x91), 1) << "only cylinder 0 holds data";
    EXPECT_EQ(count_of(0xD6, 0x91), 1) << "and only it is read back";
    EXPECT_EQ(count_of(0xD6, 0x90), 77);
    EXPECT_EQ(read_bytes(drive.host("dst.hdm")), source);
    EXPECT_EQ(last_floppy_format, 1);
    EXPECT_EQ(screen_text(10, 11, 6), "1.25MB");
}

TEST_F(FloppyCopy, FullDisksOfEveryFormatAreCopiedExactly) {
    const struct {
        FloppyKind kind;
        int format;
        const char* label;
    } cases[] = {
        {FloppyKind::MB_125, 1, "1.25MB"}, {FloppyKind::MB_120, 2, "1.20MB"},
        {FloppyKind::MB_144, 3, "1.44MB"}, {FloppyKind::KB_720, 4, " 2DD  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<uint8_t> source = make_fat_floppy(c.kind);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = uint8_t(i * 31 + i / 4096);
        std::remove(drive.host("dst.hdm").c_str());
        map(source);
        ASSERT_EQ(copy(), ERR_NONE);
        EXPECT_EQ(read_bytes(drive.host("dst.hdm")), source);
        EXPECT_EQ(last_floppy_format, c.format);
        EXPECT_EQ(screen_text(10, 11, 6), c.label);
    }
}

// The destination's kind is checked before anything is formatted on it.
TEST_F(FloppyCopy, FormatTheDestinationCannotTakeFailsBeforeFormatting) {
    map(formatted_disk(FloppyKind::MB_125));
    EXPECT_EQ(copy(DEVICE_2HD, DEVICE_2DD), ERR_BAD_DISK_OR_DRIVE);
    EXPECT_EQ(count_of(0x5D, 0x91) + count_of(0x5D, 0x11), 0);
    EXPECT_EQ(last_floppy_format, 1) << "the source's format was found";

    // A source no format reads.
    map(std::vector<uint8_t>(655360, 0));
    EXPECT_EQ(copy(), ERR_BAD_DISK_OR_DRIVE);
    EXPECT_EQ(last_floppy_format, 0);
}

// A 2DD disk in a dual-mode drive is read through DA/UA 1xh after the SENSE that switches it.
TEST_F(FloppyCopy, DoubleDensityGoesThroughTheDualModeAddress) {
    map(formatted_disk(FloppyKind::KB_720));
    ASSERT_EQ(copy(DEVICE_2HD_2DD, DEVICE_2HD_2DD), ERR_NONE);
    EXPECT_EQ(count_of(0xD6, 0x10), 80);
    EXPECT_EQ(count_of(0xD6, 0x90), 0);
    EXPECT_GE(count_of(0x84, 0x10), 1);
    EXPECT_GE(count_of(0x84, 0x11), 1) << "the destination switched too";
    EXPECT_EQ(count_of(0x5D, 0x11), 160);
    // The trial reads before: 1.25 MB and 1.20 MB on 90h, no 1.44 MB in this drive.
    std::vector<uint8_t> trials;
    for (const Seen& s : requests)
        if (s.ah == 0x56)
            trials.push_back(s.al);
    EXPECT_EQ(trials, (std::vector<uint8_t>{0x90, 0x90, 0x10}));
}

// The next copy tries the format found last time first, then the others in table order.
TEST_F(FloppyCopy, SecondCopyTriesTheLastFormatFirst) {
    map(formatted_disk(FloppyKind::MB_144));
    ASSERT_EQ(copy(), ERR_NONE);
    EXPECT_EQ(last_floppy_format, 3);
    const std::vector<uint8_t> second = formatted_disk(FloppyKind::MB_120);
    write_bytes(drive.host("src.hdm"), second);
    map_drives_for_test({"A=" + drive.host("src.hdm"), "B=" + drive.host("dst.hdm")});
    set_disk_bios_observer(record_request);
    press_a_key();
    ASSERT_EQ(copy(), ERR_NONE);
    std::vector<uint8_t> trials;   // the DA/UA of each trial read
    for (const Seen& s : requests)
        if (s.ah == 0x56)
            trials.push_back(s.al);
    EXPECT_EQ(trials, (std::vector<uint8_t>{0x30, 0x90, 0x90})) << "1.44 MB first, then 1.25 MB and 1.20 MB";
    EXPECT_GE(count_of(0x03, 0x90), 1) << "the drive put back after the failed 1.44 MB trial";
    EXPECT_EQ(last_floppy_format, 2);
    std::vector<uint8_t> copied = read_bytes(drive.host("dst.hdm"));
    EXPECT_EQ(copied, second) << "the 1.44 MB image laid out afresh";
}

uint8_t failing_cylinder_of_test = 0;

// ESC after a cylinder's read stops the copy before that cylinder is formatted.
TEST_F(FloppyCopy, EscapeAfterAReadStopsTheCopy) {
    map(formatted_disk(FloppyKind::MB_125));
    on_request = [](const DiskBiosRequest& r, DiskBiosResult&) {
        if (r.ah == 0xD6 && r.al == 0x90 && r.cl == 3)
            press(SCAN_ESC);
    };
    EXPECT_EQ(copy(), ERR_USER_BREAK);
    EXPECT_EQ(count_of(0x5D, 0x91), 6) << "cylinders 0 to 2 formatted";
    // After the read of cylinder 3 nothing is formatted or written: the destination's first
    // track is only read, to tell whether the disk is left incomplete.
    size_t last_read = requests.size();
    for (size_t i = 0; i < requests.size(); ++i)
        if (requests[i].ah == 0xD6 && requests[i].al == 0x90)
            last_read = i;
    ASSERT_LT(last_read, requests.size());
    for (size_t i = last_read + 1; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].ah, 0x56) << "request " << i;
    EXPECT_FALSE(floppy_destination_incomplete) << "the new image, not whole, is gone";
    EXPECT_FALSE(drive.exists("dst.hdm"));
    EXPECT_FALSE(drive.exists(".part-dst.hdm"));
}

// A copy that fails part way onto a disk that was there leaves that disk incomplete, and says
// so; a copy that fails before it formats anything leaves the disk as it was.
TEST_F(FloppyCopy, AFailedCopyOntoAnExistingDiskLeavesItIncomplete) {
    const std::vector<uint8_t> old_disk(1261568, 0x11);
    for (const uint8_t failing_cylinder : {uint8_t(0), uint8_t(3)}) {
        SCOPED_TRACE(int(failing_cylinder));
        map(formatted_disk(FloppyKind::MB_125), &old_disk);
        on_request = [](const DiskBiosRequest& r, DiskBiosResult& result) {
            if (r.ah == 0xD6 && r.al == 0x90 && r.cl == failing_cylinder_of_test)
                result.ah = 0xB0, result.failed = true;
        };
        failing_cylinder_of_test = failing_cylinder;
        EXPECT_EQ(copy(), ERR_DATA_CRC) << "a CRC error in the source's data";
        EXPECT_EQ(floppy_destination_incomplete, failing_cylinder > 0);
        EXPECT_EQ(read_bytes(drive.host("dst.hdm")) == old_disk, failing_cylinder == 0);
    }
}

// ESC before the copy (the last key event) stops it before the first cylinder.
TEST_F(FloppyCopy, EscapeAsLastKeyStopsBeforeTheFirstCylinder) {
    map(formatted_disk(FloppyKind::MB_125));
    press(SCAN_ESC);
    EXPECT_EQ(copy(), ERR_USER_BREAK);
    EXPECT_EQ(count_of(0x5D, 0x91), 0);
}

// A read-back that differs is a verify fault; the next copy, clean, succeeds.
TEST_F(FloppyCopy, VerifyFaultIsNotCarriedIntoALaterCopy) {
    map(formatted_disk(FloppyKind::MB_125));
    on_request = [](const DiskBiosRequest& r, DiskBiosResult&) {
        if (r.ah == 0xD6 && r.al == 0x91)
            static_cast<uint8_t*>(r.buffer)[100] ^= 1;
    };
    EXPECT_EQ(copy(), ERR_VERIFY_FAULT);
    on_request = nullptr;
    EXPECT_EQ(copy(), ERR_NONE);
}

// Each failing request has its own error code.
TEST_F(FloppyCopy, FailingRequestsGiveTheirErrors) {
    static uint8_t failing_command;
    const struct {
        uint8_t ah;
        ErrorCode error;
    } cases[] = {{0x07, ERR_SEEK}, {0xD6, ERR_READ_FAILURE}, {0x5D, ERR_FORMAT}, {0xD5, ERR_WRITE_FAULT}};
    map(formatted_disk(FloppyKind::MB_125));
    for (const auto& c : cases) {
        failing_command = c.ah;
        on_request = [](const DiskBiosRequest& r, DiskBiosResult& result) {
            if (r.ah == failing_command && (r.ah != 0xD6 || r.al == 0x90))
                result = {0x40, true};
        };
        EXPECT_EQ(copy(), c.error) << std::hex << int(c.ah);
    }
    on_request = nullptr;
    set_dos_memory_limit(0x1000);
    EXPECT_EQ(copy(), ERR_NO_MEMORY);
    EXPECT_TRUE(requests.empty());
}

// The progress line shows the track numbers of each cylinder; the last are 152 and 153.
TEST_F(FloppyCopy, ProgressLineShowsTheTrackNumbers) {
    map(formatted_disk(FloppyKind::MB_125));
    static std::string seen_at_76;
    on_request = [](const DiskBiosRequest& r, DiskBiosResult&) {
        if (r.ah == 0x5D && r.cl == 76 && r.dh == 0)
            seen_at_76 = screen_text(10, 12, 29);
    };
    ASSERT_EQ(copy(), ERR_NONE);
    EXPECT_EQ(seen_at_76, "Formatting Tracks  152 - 153 ");
    EXPECT_EQ(screen_text(10, 12, 29), "Formatting Tracks  152 - 153 ") << "the last cylinder held no data";
}

}  // namespace
