// The disk BIOS over the drive map's floppy and hard-disk images. Writes only the images
// (through the drive map, which also makes the image of a blank floppy when it is formatted).
#include "platform/pc98/disk_bios.h"

#include "platform/drives/drive_map.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr uint8_t STATUS_NORMAL = 0x00;
constexpr uint8_t STATUS_WRITE_PROTECTED_SENSE = 0x10;
constexpr uint8_t STATUS_EQUIPMENT_CHECK = 0x40;
constexpr uint8_t STATUS_NOT_READY = 0x60;
constexpr uint8_t STATUS_NOT_WRITABLE = 0x70;
constexpr uint8_t STATUS_NO_DATA = 0xC0;
constexpr uint8_t STATUS_MISSING_ADDRESS_MARK = 0xE0;
constexpr uint8_t STATUS_CONTROL_MARK = 0x10;         // a read met deleted data
constexpr uint8_t STATUS_ID_CRC_ERROR = 0xA0;
constexpr uint8_t STATUS_DATA_CRC_ERROR = 0xB0;
constexpr uint8_t STATUS_MISSING_DATA_MARK = 0xF0;

constexpr uint8_t SENSE_1MB_DRIVE = 0x01;
constexpr uint8_t SENSE_TAKES_144 = 0x04;
constexpr uint8_t SENSE_TAKES_2DD = 0x08;

constexpr uint8_t MULTI_TRACK = 0x80;
constexpr uint8_t MFM = 0x40;
constexpr uint8_t NEW_SENSE = 0x80;   // a hard disk's SENSE that also answers the geometry

constexpr uint8_t HARD_DISK_MODE = 0x8;   // the high four bits of a hard disk's DA/UA

enum Command : uint8_t {
    INITIALIZE = 0x03,
    SENSE = 0x04,
    WRITE_DATA = 0x05,
    READ_DATA = 0x06,
    RECALIBRATE = 0x07,
    FORMAT_TRACK = 0x0D,
};

constexpr int MAX_SECTOR_BYTES = 128 << 7;

DiskBiosObserver observer = nullptr;

// The floppy drive and recording a DA/UA names; false when it names no floppy drive of the map.
bool find_floppy_drive(uint8_t unit_address, const DriveMapping*& drive, Density& mode) {
    switch (unit_address >> 4) {
    case 0x9: mode = Density::HIGH; break;
    case 0x3: mode = Density::HIGH_144; break;
    case 0x1: mode = Density::DOUBLE; break;
    default: return false;
    }
    if (unit_address & 0x0C)
        return false;
    drive = image_drive(uint8_t(FIRST_FLOPPY_UNIT | (unit_address & 0x03)));
    return drive != nullptr;
}

DiskBiosResult done(uint8_t status) { return {status, status != STATUS_NORMAL}; }

uint8_t status_of(ImageStatus status) {
    switch (status) {
    case IMAGE_OK: return STATUS_NORMAL;
    case IMAGE_NO_SECTOR: return STATUS_NO_DATA;
    case IMAGE_WRITE_PROTECTED: return STATUS_NOT_WRITABLE;
    case IMAGE_OUT_OF_RANGE: return STATUS_MISSING_ADDRESS_MARK;
    case IMAGE_ID_CRC_ERROR: return STATUS_ID_CRC_ERROR;
    case IMAGE_DATA_CRC_ERROR: return STATUS_DATA_CRC_ERROR;
    case IMAGE_DELETED_DATA: return STATUS_CONTROL_MARK;
    case IMAGE_NO_ADDRESS_MARK: return STATUS_MISSING_ADDRESS_MARK;
    case IMAGE_NO_DATA_MARK: return STATUS_MISSING_DATA_MARK;
    case IMAGE_BAD_FORMAT:
    case IMAGE_HOST_ERROR: break;
    }
    return STATUS_EQUIPMENT_CHECK;
}

DiskBiosResult sense(uint8_t command, const DriveMapping& drive) {
    uint8_t status = drive.image && drive.image->write_protected() ? STATUS_WRITE_PROTECTED_SENSE : STATUS_NORMAL;
    if (command & MULTI_TRACK) {
        status |= SENSE_1MB_DRIVE | SENSE_TAKES_2DD;
        if (command & MFM)
            status |= SENSE_TAKES_144;
    }
    return {status, false};
}

// One sector of a read or write: the first `part` bytes of the sector `id` to or from `data`
// (a write of part of a sector keeps the rest of it).
ImageStatus move_sector(DiskImage& image, uint16_t cylinder, uint8_t head, SectorId id, uint8_t* data, size_t part,
                        bool writing) {
    uint8_t sector[MAX_SECTOR_BYTES];
    const size_t sector_bytes = size_t(128) << id.size_code;
    if (!writing) {
        const ImageStatus status = image.read_sector(cylinder, head, id, sector);
        if (status == IMAGE_OK)
            std::memcpy(data, sector, part);
        return status;
    }
    if (part < sector_bytes && image.read_sector(cylinder, head, id, sector) != IMAGE_OK)
        std::memset(sector, 0, sector_bytes);
    std::memcpy(sector, data, part);
    return image.write_sector(cylinder, head, id, sector);
}

// A floppy's READ DATA and WRITE DATA: sector after sector from (head DH, record DL), on to
// head 1 at the end of head 0 with the multi-track bit.
DiskBiosResult floppy_transfer(const DiskBiosRequest& r, DiskImage& image, bool writing) {
    if (r.ch > 7)
        return done(STATUS_NO_DATA);
    const size_t sector_bytes = size_t(128) << r.ch;
    auto* data = static_cast<uint8_t*>(r.buffer);
    uint8_t head = r.dh;
    uint8_t record = r.dl;
    size_t left = r.bx;
    while (left > 0) {
        const size_t part = std::min(left, sector_bytes);
        const ImageStatus status = move_sector(image, r.cl, head, {r.cl, head, record, r.ch}, data, part, writing);
        if (status == IMAGE_NO_SECTOR && (r.ah & MULTI_TRACK) && head == 0 && record > r.dl) {
            head = 1;   // past the last record of head 0
            record = 1;
            continue;
        }
        if (status != IMAGE_OK)
            return done(status_of(status));
        data += part;
        left -= part;
        ++record;
    }
    return done(STATUS_NORMAL);
}

DiskBiosResult format_track(const DiskBiosRequest& r, const DriveMapping& drive, Density mode) {
    const int count = r.bx / 4;
    if (count == 0 || !r.buffer)
        return done(STATUS_EQUIPMENT_CHECK);
    const auto* ids = static_cast<const SectorId*>(r.buffer);
    DiskGeometry layout;
    const bool known = floppy_geometry_for(ids[0].size_code, uint8_t(count), layout);
    if (known && density_of(layout, false) != mode)
        return done(STATUS_EQUIPMENT_CHECK);
    DiskImage* image = drive.image.get();
    if (!image) {
        std::string error;
        if (!known || !(image = make_floppy_image(drive.drive, layout, r.dl, error)))
            return done(STATUS_EQUIPMENT_CHECK);
    }
    const ImageStatus status = image->format_track(r.cl, r.dh, ids, count, r.dl);
    if (status == IMAGE_OK)
        note_track_formatted(drive.drive, r.cl, r.dh);
    return done(status_of(status));
}

DiskBiosResult floppy_request(const DiskBiosRequest& request) {
    const DriveMapping* drive = nullptr;
    Density mode;
    if (!find_floppy_drive(request.al, drive, mode))
        return done(STATUS_NOT_READY);
    const uint8_t command = request.ah & 0x0F;
    switch (command) {
    case INITIALIZE:
    case RECALIBRATE:
        notice_disk_change(drive->drive);
        return done(STATUS_NORMAL);
    case SENSE:
        notice_disk_change(drive->drive);
        return sense(request.ah, *drive);
    case FORMAT_TRACK: return format_track(request, *drive, mode);
    case READ_DATA:
    case WRITE_DATA:
        if (!drive->image || drive->image->density() != mode || drive->image->geometry().sectors_per_track == 0)
            return done(STATUS_MISSING_ADDRESS_MARK);
        if (!request.buffer)
            return done(STATUS_EQUIPMENT_CHECK);
        return floppy_transfer(request, *drive->image, command == WRITE_DATA);
    default: return done(STATUS_EQUIPMENT_CHECK);
    }
}

// A hard disk's READ DATA and WRITE DATA: from (cylinder CX, head DH, sector DL) on through
// the disk's sectors in order; nothing moves when any of them lies beyond the disk.
DiskBiosResult hard_disk_transfer(const DiskBiosRequest& r, DiskImage& image, bool writing) {
    const DiskGeometry& g = image.geometry();
    if (r.cx() >= g.cylinders || r.dh >= g.heads || r.dl >= g.sectors_per_track)
        return done(STATUS_NO_DATA);
    const size_t sector_bytes = g.bytes_per_sector;
    const uint64_t first = (uint64_t(r.cx()) * g.heads + r.dh) * g.sectors_per_track + r.dl;
    const uint64_t count = (r.bx + sector_bytes - 1) / sector_bytes;
    if (first + count > uint64_t(g.cylinders) * g.heads * g.sectors_per_track)
        return done(STATUS_NO_DATA);
    auto* data = static_cast<uint8_t*>(r.buffer);
    size_t left = r.bx;
    for (uint64_t sector = first; left > 0; ++sector) {
        const uint64_t track = sector / g.sectors_per_track;
        const auto cylinder = uint16_t(track / g.heads);
        const auto head = uint8_t(track % g.heads);
        const SectorId id{uint8_t(cylinder), head, uint8_t(sector % g.sectors_per_track + 1), g.size_code};
        const size_t part = std::min(left, sector_bytes);
        const ImageStatus status = move_sector(image, cylinder, head, id, data, part, writing);
        if (status != IMAGE_OK)
            return done(status_of(status));
        data += part;
        left -= part;
    }
    return done(STATUS_NORMAL);
}

DiskBiosResult hard_disk_sense(uint8_t command, const DiskImage& image) {
    DiskBiosResult result{STATUS_NORMAL, false};
    if (command & NEW_SENSE) {
        const DiskGeometry& g = image.geometry();
        result.bx = g.bytes_per_sector;
        result.cx = g.cylinders;
        result.dh = g.heads;
        result.dl = g.sectors_per_track;
    }
    return result;
}

DiskBiosResult hard_disk_request(const DiskBiosRequest& request) {
    const DriveMapping* drive = image_drive(request.al);
    if (!drive || drive->backing != DriveBacking::HARD_DISK_IMAGE || !drive->image)
        return done(STATUS_NOT_READY);
    const uint8_t command = request.ah & 0x0F;
    switch (command) {
    case INITIALIZE:
    case RECALIBRATE: return done(STATUS_NORMAL);
    case SENSE: return hard_disk_sense(request.ah, *drive->image);
    case READ_DATA:
    case WRITE_DATA:
        if (!request.buffer)
            return done(STATUS_EQUIPMENT_CHECK);
        return hard_disk_transfer(request, *drive->image, command == WRITE_DATA);
    default: return done(STATUS_EQUIPMENT_CHECK);
    }
}

DiskBiosResult carry_out(const DiskBiosRequest& request) {
    return request.al >> 4 == HARD_DISK_MODE ? hard_disk_request(request) : floppy_request(request);
}

}  // namespace

DiskBiosResult disk_bios(const DiskBiosRequest& request) {
    DiskBiosResult result = carry_out(request);
    if (observer)
        observer(request, result);
    return result;
}

void set_disk_bios_observer(DiskBiosObserver new_observer) { observer = new_observer; }

uint8_t disk_bios_sense(uint8_t ah, uint8_t al, bool& failed) {
    DiskBiosRequest request;
    request.ah = ah;
    request.al = al;
    const DiskBiosResult result = disk_bios(request);
    failed = result.failed;
    return result.ah;
}
