// The image side of the file handles (functions 3Ch-42h, 57h, 5Bh and the files without a
// name), and the copy between two files of which at least one lies on an image. A file's entry
// is written after its data and its clusters, as soon as its size or first cluster change. A
// file without a name has no entry until it is named: its clusters reach the table on the disk
// only then, and are freed again when it is closed without one. Writes the handle table, the volumes and the transfer buffer.
#include "platform/dos/files_internal.h"

#include "platform/dos/file_attributes.h"

#include <algorithm>
#include <cstring>

namespace {

// The bits a file's entry keeps of the attributes it is created with, the archive bit set.
uint8_t stored_attributes(uint8_t attributes) { return uint8_t((attributes & DOS_ATTR_FILE_BITS) | DOS_ATTR_ARCHIVE); }

// The entry of a new file `name` with `attributes`: no clusters, the time of now.
FatDirEntry new_entry(const FatName& name, uint8_t attributes) {
    FatDirEntry raw;
    std::memcpy(raw.name(), name.data(), name.size());
    raw.set_attribute(stored_attributes(attributes));
    uint16_t date = 0, time = 0;
    time_stamp_now(date, time);
    raw.set_time(date, time);
    return raw;
}

// Writes the entry of a named open file with the first cluster and size its handle knows.
DosError store_entry(OpenFile& f, FatVolume& volume) {
    ImageFile& file = *f.image;
    file.entry.raw.set_first_cluster(file.clusters.first_cluster);
    file.entry.raw.set_size(file.clusters.size);
    return image_error(volume.write_entry(file.entry), f.drive);
}

DosError open_entry(int drive, const FatEntry& entry, uint8_t access, bool unnamed, uint16_t& handle) {
    OpenFile f;
    f.drive = drive;
    f.unnamed = unnamed;
    f.image = std::make_unique<ImageFile>();
    f.image->entry = entry;
    f.image->clusters.first_cluster = entry.raw.first_cluster();
    f.image->clusters.size = entry.raw.size();
    f.image->access = access;
    return take_handle(std::move(f), handle);
}

// Creates `path` (or, with `exclusive`, only a name that is new): an existing file gets its
// new entry first and loses its clusters after.
DosError create_file(const char* path, uint8_t attributes, bool exclusive, uint16_t& handle) {
    ImageResolved r;
    if (const DosError e = resolve_on_image(path, true, r); e != DOS_OK)
        return e;
    if (r.exists && exclusive)
        return DOS_ERR_FILE_EXISTS;
    if (!r.valid_name)
        return DOS_ERR_PATH_NOT_FOUND;
    if (!r.exists) {
        FatEntry made;
        if (const FatStatus st = r.volume->add_entry(r.directory, new_entry(r.name, attributes), made); st != FatStatus::OK)
            return image_error(st, r.drive);
        return open_entry(r.drive, made, DOS_OPEN_READ_WRITE, false, handle);
    }
    if (r.entry.raw.attribute() & (DOS_ATTR_DIRECTORY | DOS_ATTR_READ_ONLY))
        return DOS_ERR_ACCESS_DENIED;
    FatFile old{r.entry.raw.first_cluster(), 0};
    FatEntry entry = r.entry;
    const FatDirEntry fresh = new_entry(r.name, attributes);
    entry.raw.set_attribute(fresh.attribute());
    entry.raw.set_time(fresh.date(), fresh.time());
    entry.raw.set_first_cluster(0);
    entry.raw.set_size(0);
    const ChainsInFlight in_flight(r.drive, {old.first_cluster});
    if (const FatStatus st = r.volume->write_entry(entry); st != FatStatus::OK)
        return image_error(st, r.drive);
    if (const FatStatus st = r.volume->cut_file(old); st != FatStatus::OK)
        return image_error(st, r.drive);
    return open_entry(r.drive, entry, DOS_OPEN_READ_WRITE, false, handle);
}

// The volume of an open file's drive.
FatVolume* volume_of(const OpenFile& f, DosError& error) { return image_volume(f.drive, error); }

}  // namespace

DosError image_open(const char* path, uint8_t mode, uint16_t& handle) {
    ImageResolved r;
    if (const DosError e = resolve_existing_on_image(path, r); e != DOS_OK)
        return e;
    const uint8_t access = (mode & 3) == DOS_OPEN_WRITE ? DOS_OPEN_WRITE
                           : (mode & 3) == DOS_OPEN_READ_WRITE ? DOS_OPEN_READ_WRITE : DOS_OPEN_READ;
    const uint8_t attributes = r.entry.raw.attribute();
    if ((attributes & DOS_ATTR_DIRECTORY) || (access != DOS_OPEN_READ && (attributes & DOS_ATTR_READ_ONLY)))
        return DOS_ERR_ACCESS_DENIED;
    // A chain that runs round would hand out its clusters again as the file's later bytes.
    if (const FatStatus st = r.volume->check_file_chain(r.entry.raw.first_cluster(), r.entry.raw.size()); st != FatStatus::OK)
        return image_error(st, r.drive);
    return open_entry(r.drive, r.entry, access, false, handle);
}

DosError image_create(const char* path, uint8_t attributes, uint16_t& handle) {
    return create_file(path, attributes, false, handle);
}

DosError image_create_new(const char* path, uint8_t attributes, uint16_t& handle) {
    return create_file(path, attributes, true, handle);
}

DosError image_create_unnamed(const char* directory, uint8_t attributes, uint16_t& handle) {
    ImageResolved r;
    if (const DosError e = resolve_on_image(directory, false, r); e != DOS_OK)
        return e;
    FatName blank;
    blank.fill(' ');
    FatEntry entry;
    entry.raw = new_entry(blank, attributes);
    entry.directory = r.directory;
    return open_entry(r.drive, entry, DOS_OPEN_READ_WRITE, true, handle);
}

namespace {

// Gives the unnamed file `f` the entry `name` in the directory `r` resolved: room for the entry
// is made first (a directory that has none leaves the clusters off the disk's table), then the
// clusters reach the table, then the entry that leads to them.
DosError name_in(OpenFile& f, const ImageResolved& r, const FatName& name, const std::vector<FatDirEntry>& long_name = {}) {
    ImageFile& file = *f.image;
    FatDirEntry raw = file.entry.raw;
    std::memcpy(raw.name(), name.data(), name.size());
    raw.set_first_cluster(file.clusters.first_cluster);
    raw.set_size(file.clusters.size);
    if (!file.time_set) {
        uint16_t date = 0, time = 0;
        time_stamp_now(date, time);
        raw.set_time(date, time);
    }
    FatEntry made;
    std::vector<EntryPlace> room;
    const ChainsInFlight in_flight(f.drive, {file.clusters.first_cluster});
    FatStatus st = r.volume->make_room(r.directory, uint32_t(long_name.size() + 1), room);
    if (st == FatStatus::OK)
        st = r.volume->write_table();
    if (st == FatStatus::OK)
        st = r.volume->put_entry(r.directory, room, raw, long_name, made);
    if (st != FatStatus::OK)
        return image_error(st, r.drive);
    file.entry = made;
    f.unnamed = false;
    return DOS_OK;
}

}  // namespace

DosError image_name_unnamed(OpenFile& f, const char* path) {
    ImageResolved r;
    if (const DosError e = resolve_on_image(path, true, r); e != DOS_OK)
        return e;
    if (r.exists)
        return DOS_ERR_FILE_EXISTS;
    if (!r.valid_name)
        return DOS_ERR_PATH_NOT_FOUND;
    return name_in(f, r, r.name);
}

DosError image_name_unnamed_after(OpenFile& f, const char* directory, const LandingName& source) {
    ImageResolved r;
    ImageLanding landing;
    if (const DosError e = find_landing(source, directory, r, landing); e != DOS_OK)
        return e;
    return landing.exists ? DOS_ERR_FILE_EXISTS : name_in(f, r, landing.name, landing.long_name);
}

DosError image_read(OpenFile& f, void* buffer, uint16_t count, uint16_t& done) {
    ImageFile& file = *f.image;
    if (file.access == DOS_OPEN_WRITE)
        return DOS_ERR_ACCESS_DENIED;
    DosError error = DOS_OK;
    FatVolume* volume = volume_of(f, error);
    if (!volume)
        return error;
    uint32_t got = 0;
    if (file.position >= file.clusters.size)
        return DOS_OK;
    const FatStatus st = volume->read_file(file.clusters, uint32_t(file.position), count, static_cast<uint8_t*>(buffer), got);
    if (st != FatStatus::OK)
        return image_error(st, f.drive);
    done = uint16_t(got);
    file.position += got;
    return DOS_OK;
}

DosError image_write(OpenFile& f, const void* buffer, uint16_t count, uint16_t& done) {
    ImageFile& file = *f.image;
    if (file.access == DOS_OPEN_READ || file.position + count > 0xFFFFFFFFu)
        return DOS_ERR_ACCESS_DENIED;   // a FAT file ends before 4 GB
    DosError error = DOS_OK;
    FatVolume* volume = volume_of(f, error);
    if (!volume)
        return error;
    file.written = true;
    file.entry.raw.set_attribute(uint8_t(file.entry.raw.attribute() | DOS_ATTR_ARCHIVE));
    const FatFile before = file.clusters;
    if (count == 0 && file.position < file.clusters.size) {
        // A write of nothing sets the file's end here: the entry first, then the clusters go.
        file.clusters.size = uint32_t(file.position);
        if (!f.unnamed) {
            file.entry.raw.set_size(file.clusters.size);
            if (file.position == 0)
                file.entry.raw.set_first_cluster(0);
            if (const FatStatus st = volume->write_entry(file.entry); st != FatStatus::OK)
                return image_error(st, f.drive);
        }
        return image_error(volume->cut_file(file.clusters), f.drive);
    }
    // A named file's first clusters: its entry leads to them only once it is written, so the
    // table goes to the disk with a record of the new chain kept while it has no entry.
    const bool first_clusters = !f.unnamed && before.first_cluster == 0;
    uint32_t stored = 0;
    const FatStatus st = volume->write_file(file.clusters, uint32_t(file.position), count, static_cast<const uint8_t*>(buffer),
                                            stored, f.unnamed || first_clusters ? TableWrite::WITH_ENTRY : TableWrite::NOW);
    if (st != FatStatus::OK && st != FatStatus::DISK_FULL)
        return image_error(st, f.drive);
    done = uint16_t(stored);
    file.position += stored;
    if (first_clusters && file.clusters.first_cluster != 0) {
        const ChainsInFlight in_flight(f.drive, {file.clusters.first_cluster});
        if (const FatStatus written = volume->write_table(); written != FatStatus::OK)
            return image_error(written, f.drive);
        return store_entry(f, *volume);
    }
    const bool moved = file.clusters.size != before.size || file.clusters.first_cluster != before.first_cluster;
    return moved && !f.unnamed ? store_entry(f, *volume) : DOS_OK;
}

DosError image_seek(OpenFile& f, SeekMode whence, int64_t offset, uint64_t& position) {
    ImageFile& file = *f.image;
    const int64_t base = whence == SEEK_FROM_START     ? 0
                         : whence == SEEK_FROM_CURRENT ? int64_t(file.position)
                                                       : int64_t(file.clusters.size);
    if (offset < 0 && base + offset < 0)
        return DOS_ERR_INVALID_FUNCTION;
    position = file.position = uint64_t(base) + uint64_t(offset);
    return DOS_OK;
}

DosError image_close(OpenFile& f) {
    ImageFile& file = *f.image;
    DosError error = DOS_OK;
    FatVolume* volume = volume_of(f, error);
    if (volume && f.unnamed && file.clusters.first_cluster != 0) {
        error = image_error(volume->free_chain(file.clusters.first_cluster), f.drive);   // nothing leads to it
    } else if (volume && !f.unnamed && file.written && !file.time_set) {
        uint16_t date = 0, time = 0;
        time_stamp_now(date, time);
        file.entry.raw.set_time(date, time);
        error = store_entry(f, *volume);
    }
    f = OpenFile{};
    return error;
}

DosError image_get_file_time(OpenFile& f, uint16_t& date, uint16_t& time) {
    date = f.image->entry.raw.date();
    time = f.image->entry.raw.time();
    return DOS_OK;
}

DosError image_set_file_time(OpenFile& f, uint16_t date, uint16_t time) {
    ImageFile& file = *f.image;
    file.entry.raw.set_time(date, time);
    file.time_set = true;
    if (f.unnamed)
        return DOS_OK;
    DosError error = DOS_OK;
    FatVolume* volume = volume_of(f, error);
    return volume ? store_entry(f, *volume) : error;
}

DosError copy_through_buffer(uint16_t source, uint16_t target, uint32_t count, uint32_t& read, uint32_t& written,
                             bool& source_failed) {
    static uint8_t buffer[32768];
    bool full = false;
    while (read < count) {
        const uint16_t wanted = uint16_t(std::min<uint32_t>(sizeof buffer, count - read));
        uint16_t got = 0;
        if (const DosError e = dos_read(source, buffer, wanted, got); e != DOS_OK) {
            source_failed = true;
            return e;
        }
        read += got;
        if (!full && got > 0) {
            // After a short write the rest is still taken from the source, as the host's copy does.
            uint16_t stored = 0;
            if (const DosError e = dos_write(target, buffer, got, stored); e != DOS_OK)
                return e;
            written += stored;
            full = stored < got;
        }
        if (got < wanted)
            break;
    }
    return DOS_OK;
}
