// Drive table, device classification, drive tests and the critical-error guard.
#include "console/drive_table.h"
#include "platform/dos/files.h"
#include "platform/drives/drive_map.h"
#include "platform/machine.h"
#include "support/temp_drive.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(DriveTable, ClassifyUnitByAddress) {
    TempDrive drive;
    struct Case {
        uint8_t unit;
        DeviceType type;
    };
    const Case cases[] = {
        {0x90, DEVICE_2HD_UNSENSED}, {0x98, DEVICE_FD_RAM_DISK}, {0x70, DEVICE_2DD},
        {0x78, DEVICE_RAM_DISK}, {0xA1, DEVICE_SCSI_HDD}, {0x80, DEVICE_SASI_HDD},
        {0x88, DEVICE_RAM_DISK}, {0x50, DEVICE_2D}, {0xD0, DEVICE_ROM}, {0xD1, DEVICE_MEMORY_CARD},
        {0xE0, DEVICE_RAM_DISK}, {0xF1, DEVICE_RAM_DISK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classify_unit(c.unit, 0), c.type) << std::hex << int(c.unit);
    // No known kind: decided by selecting the drive.
    EXPECT_EQ(classify_unit(0x30, 0), DEVICE_BLOCK);
    EXPECT_STREQ(DEVICE_NAMES[DEVICE_SCSI_HDD], "SCSI HDD ");
    EXPECT_STREQ(DEVICE_NAMES[DEVICE_2HD_144], "2HD/1.44 ");
}

TEST(DriveTable, HostDirectoriesAreScsiHardDisksInLetterOrder) {
    TempDrive first;
    std::vector<std::string> options;
    for (char letter = 'A'; letter <= 'T'; ++letter)
        options.push_back(std::string(1, letter) + "=" + first.root());
    std::string error;
    ASSERT_TRUE(build_drive_map(options, nullptr, nullptr, error)) << error;
    MachineSettings settings;
    settings.clock = ClockMode::Virtual;
    machine_power_on(settings);

    DriveTable table;
    ASSERT_EQ(build_drive_table(table), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(table[i].letter, 'A' + i);
        EXPECT_EQ(table[i].device_type, DEVICE_SCSI_HDD) << table[i].letter;
    }
    EXPECT_EQ(table[0].unit_address, 0xA0);
    EXPECT_EQ(table[13].unit_address, 0xAD);
    EXPECT_EQ(table[19].unit_address, 0xAF) << "drives past the sixteenth get addresses of their own";
    EXPECT_EQ(table[20].letter, 0);
    EXPECT_EQ(table[20].device_type, -1);
}

TEST(DriveTable, DriveTestsOnHostDirectories) {
    TempDrive drive;
    EXPECT_EQ(drive_number('a'), 1);
    EXPECT_EQ(drive_number('Z'), 26);
    EXPECT_EQ(drive_is_valid('A'), 1);
    EXPECT_EQ(drive_is_valid('C'), 0);
    EXPECT_EQ(probe_drive('A'), 0xFF) << "an empty, readable drive";
    drive.write_file("x", "1");
    EXPECT_EQ(probe_drive('A'), 0xFF);
    EXPECT_EQ(probe_drive('C'), 21) << "no such drive: no media";
    EXPECT_EQ(classify_drive_by_dos('A'), DEVICE_FIXED_LARGE);
}

TEST(DriveTable, ProbeKeepsTheCallersTransferArea) {
    TempDrive drive;
    FindData mine;
    dos_set_transfer_area(&mine);
    probe_drive('A');
    EXPECT_EQ(dos_get_transfer_area(), &mine);
}

TEST(DriveTable, GuardRecordsCriticalErrorsAndRestoresTheVector) {
    TempDrive drive;
    drive.write_file("f", "abc");
    const CriticalErrorHandler before = dos_get_critical_error_vector();
    install_error_guard();
    EXPECT_NE(dos_get_critical_error_vector(), before);
    uint16_t handle = 0, done = 0;
    char buffer[4];
    ASSERT_EQ(dos_open("F", DOS_OPEN_READ, handle), DOS_OK);
    inject_host_io_failure(EIO, 1);
    EXPECT_NE(dos_read(handle, buffer, 3, done), DOS_OK);
    EXPECT_EQ(take_guard_error(), 11);
    EXPECT_EQ(take_guard_error(), 0xFF) << "taking the error clears it";
    remove_error_guard();
    EXPECT_EQ(dos_get_critical_error_vector(), before);
    dos_close(handle);
}

}  // namespace
