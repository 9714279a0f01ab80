// The image side of entries by name: attributes (function 43h), delete, rename and replace,
// make and remove directory (also under the name another entry lands under), the time of an
// entry, where a directory lies, and the drive's free space (function 36h). Each change keeps
// the order of the volume: what an entry leads to before the entry, an entry gone before what
// it led to is freed. Writes the volumes alone.
#include "platform/dos/files_internal.h"

#include "platform/dos/file_attributes.h"
#include "platform/text_encoding.h"

#include <cstring>

namespace {

bool is_directory(const FatEntry& e) { return (e.raw.attribute() & DOS_ATTR_DIRECTORY) != 0; }

// The 11-byte names of a directory's own entries.
FatName dot_name(int dots) {
    FatName name;
    name.fill(' ');
    for (int i = 0; i < dots; ++i)
        name[i] = '.';
    return name;
}
FatName dot_dot() { return dot_name(2); }

// True when the directory of first cluster `inner` lies in (or is) the directory `outer`,
// following the ".." entries up to the root.
DosError lies_within(FatVolume& volume, int drive, uint16_t inner, uint16_t outer, bool& within) {
    within = false;
    const FatName up = dot_dot();
    for (uint32_t steps = 0; inner != 0; ++steps) {
        if (inner == outer) {
            within = true;
            return DOS_OK;
        }
        FatEntry parent;
        const FatStatus st = steps < volume.geometry().cluster_count ? volume.find(inner, up, parent) : FatStatus::DAMAGED;
        if (st != FatStatus::OK)
            return image_error(st == FatStatus::NOT_FOUND ? FatStatus::DAMAGED : st, drive);
        inner = parent.raw.first_cluster();
    }
    return DOS_OK;
}

// Moves `from` into the directory of `to` under `to`'s name. Within one directory the entry
// changes its name in place, its long name gone first. Into another one, the new entry comes
// first, then a directory's ".." leads to its new parent, then the old entry goes, so that
// the moved data always has an entry; a record of the move lets the next mount end it where
// a stop left both.
DosError move_entry(ImageResolved& from, const ImageResolved& to) {
    FatVolume& volume = *from.volume;
    FatEntry& entry = from.entry;
    if (from.entry.directory == to.directory) {
        if (const FatStatus st = volume.remove_long_name(entry); st != FatStatus::OK)
            return image_error(st, from.drive);
        std::memcpy(entry.raw.name(), to.name.data(), to.name.size());
        return image_error(volume.write_entry(entry), from.drive);
    }
    if (is_directory(entry)) {
        bool within = false;
        if (const DosError e = lies_within(volume, to.drive, to.directory, entry.raw.first_cluster(), within); e != DOS_OK)
            return e;
        if (within)
            return DOS_ERR_ACCESS_DENIED;   // a directory never goes into itself
    }
    // The long name goes along where the name stays.
    std::vector<FatDirEntry> long_name;
    if (std::memcmp(entry.raw.name(), to.name.data(), to.name.size()) == 0)
        if (const FatStatus st = volume.long_name_pieces(entry, long_name); st != FatStatus::OK)
            return image_error(st, from.drive);
    FatDirEntry moved = entry.raw;
    std::memcpy(moved.name(), to.name.data(), to.name.size());
    std::vector<EntryPlace> room;
    if (const FatStatus st = volume.make_room(to.directory, uint32_t(long_name.size() + 1), room); st != FatStatus::OK)
        return image_error(st, from.drive);
    const EntryMove move{entry.directory, entry.place, to.directory, room.back(), uint32_t(long_name.size()),
                         entry.raw.first_cluster()};
    const ChainsInFlight in_flight(from.drive, {}, {move});
    return image_error(volume.move_entry(entry, to.directory, room, moved, long_name), from.drive);
}

}  // namespace

std::vector<FatDirEntry> long_name_for(const std::string& host_name, const FatName& name) {
    std::string upper = host_name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    std::u16string units;
    std::vector<FatDirEntry> pieces;
    if (upper != text_of_fat_name(name.data()) && utf8_to_utf16(host_name, units))
        long_name_pieces_of(units, name.data(), pieces);
    return pieces;
}

DosError find_landing(const char* source, const ImageResolved& r, ImageLanding& landing) {
    LandingName names;
    const DosError e = landing_name_of(source, names);
    return e != DOS_OK ? e : find_landing(names, r, landing);
}

DosError find_landing(const LandingName& names, const ImageResolved& r, ImageLanding& landing) {
    if (!fat_name_of(names.shown, landing.name))
        return DOS_ERR_ACCESS_DENIED;
    landing.long_name = long_name_for(names.host_name, landing.name);
    const FatStatus st = r.volume->find(r.directory, landing.name, landing.entry);
    landing.exists = st == FatStatus::OK;
    return st == FatStatus::OK || st == FatStatus::NOT_FOUND ? DOS_OK : image_error(st, r.drive);
}

DosError find_landing(const char* source, const char* directory, ImageResolved& r, ImageLanding& landing) {
    const DosError e = resolve_on_image(directory, false, r);
    return e != DOS_OK ? e : find_landing(source, r, landing);
}

DosError find_landing(const LandingName& names, const char* directory, ImageResolved& r, ImageLanding& landing) {
    const DosError e = resolve_on_image(directory, false, r);
    return e != DOS_OK ? e : find_landing(names, r, landing);
}

namespace {

// The two names of a rename: an existing entry and a place on its drive.
DosError resolve_rename(const char* old_path, const char* new_path, ImageResolved& from, ImageResolved& to) {
    const DosError e = resolve_existing_on_image(old_path, from);
    return e != DOS_OK ? e : resolve_on_image(new_path, true, to);
}

// A new directory `name` in the directory `r` resolved: 3 when its DOS path would be longer
// than DOS_DIRECTORY_PATH_MAX.
DosError make_directory_in(const ImageResolved& r, const FatName& name, const std::vector<FatDirEntry>& long_name = {}) {
    if (join_dos(r.dos_directory).size() + 1 + text_of_fat_name(name.data()).size() > DOS_DIRECTORY_PATH_MAX)
        return DOS_ERR_PATH_NOT_FOUND;
    uint16_t date = 0, time = 0;
    time_stamp_now(date, time);
    uint16_t cluster = 0;
    if (const FatStatus st = r.volume->take_cluster(cluster); st != FatStatus::OK)
        return image_error(st, r.drive);
    const ChainsInFlight in_flight(r.drive, {cluster});
    FatEntry made;
    return image_error(r.volume->make_directory(r.directory, name, long_name, cluster, date, time, made), r.drive);
}

}  // namespace

DosError image_get_attributes(const char* path, uint16_t& attributes) {
    ImageResolved r;
    if (const DosError e = resolve_existing_on_image(path, r); e != DOS_OK)
        return e;
    attributes = r.entry.raw.attribute();
    return DOS_OK;
}

DosError image_set_attributes(const char* path, uint16_t attributes) {
    ImageResolved r;
    if (const DosError e = resolve_existing_on_image(path, r); e != DOS_OK)
        return e;
    const uint8_t kept = r.entry.raw.attribute() & DOS_ATTR_DIRECTORY;
    if ((attributes & DOS_ATTR_VOLUME) || ((attributes & DOS_ATTR_DIRECTORY) && !kept))
        return DOS_ERR_ACCESS_DENIED;
    r.entry.raw.set_attribute(uint8_t((attributes & DOS_ATTR_FILE_BITS) | kept));
    return image_error(r.volume->write_entry(r.entry), r.drive);
}

DosError image_delete(const char* path) {
    ImageResolved r;
    if (const DosError e = resolve_existing_on_image(path, r); e != DOS_OK)
        return e;
    if (r.entry.raw.attribute() & (DOS_ATTR_DIRECTORY | DOS_ATTR_READ_ONLY))
        return DOS_ERR_ACCESS_DENIED;
    const ChainsInFlight in_flight(r.drive, {r.entry.raw.first_cluster()});
    return image_error(r.volume->remove_with_clusters(r.entry), r.drive);
}

DosError image_rename(const char* old_path, const char* new_path) {
    ImageResolved from, to;
    if (const DosError e = resolve_rename(old_path, new_path, from, to); e != DOS_OK)
        return e;
    if (to.exists)
        return DOS_ERR_ACCESS_DENIED;
    if (!to.valid_name)
        return DOS_ERR_PATH_NOT_FOUND;
    return move_entry(from, to);
}

DosError image_rename_replace(const char* old_path, const char* new_path) {
    ImageResolved from, to;
    if (const DosError e = resolve_rename(old_path, new_path, from, to); e != DOS_OK)
        return e;
    if (is_directory(from.entry))
        return DOS_ERR_ACCESS_DENIED;
    if (!to.exists)
        return to.valid_name ? move_entry(from, to) : DOS_ERR_PATH_NOT_FOUND;
    if (to.entry.place == from.entry.place)
        return DOS_OK;
    if (to.entry.raw.attribute() & (DOS_ATTR_DIRECTORY | DOS_ATTR_READ_ONLY))
        return DOS_ERR_ACCESS_DENIED;
    // The target's entry leads to the moved file's clusters first, then the moved file's entry
    // goes, then the target's old clusters are freed: the target is always the old file or the
    // new one, and the moved file always has an entry.
    FatVolume& volume = *from.volume;
    const uint16_t replaced = to.entry.raw.first_cluster();
    FatEntry target = to.entry;
    std::memcpy(target.raw.bytes + DIR_ATTRIBUTE, from.entry.raw.bytes + DIR_ATTRIBUTE,
                sizeof target.raw.bytes - DIR_ATTRIBUTE);
    const EntryMove move{from.entry.directory, from.entry.place, target.directory, target.place,
                         uint32_t(target.long_name.size()), from.entry.raw.first_cluster()};
    const ChainsInFlight in_flight(from.drive, {replaced}, {move});
    if (const FatStatus st = volume.write_entry(target); st != FatStatus::OK)
        return image_error(st, from.drive);
    if (const FatStatus st = volume.remove_entry(from.entry); st != FatStatus::OK)
        return image_error(st, from.drive);
    return replaced != 0 ? image_error(volume.free_chain(replaced), from.drive) : DOS_OK;
}

DosError image_find_namesake(const char* source, const char* directory, char (&name)[DOS_NAME_SIZE]) {
    name[0] = '\0';
    ImageResolved r;
    ImageLanding landing;
    if (const DosError e = find_landing(source, directory, r, landing); e != DOS_OK)
        return e;
    if (!landing.exists)
        return DOS_ERR_FILE_NOT_FOUND;
    const std::string shown = text_of_fat_name(landing.entry.raw.name());
    std::memcpy(name, shown.c_str(), shown.size() + 1);
    return DOS_OK;
}

DosError image_rename_after(const char* path, const char* source) {
    ImageResolved from;
    ImageLanding landing;
    DosError e = resolve_existing_on_image(path, from);
    if (e == DOS_OK)
        e = find_landing(source, from, landing);
    if (e != DOS_OK)
        return e;
    if (landing.exists)
        return landing.entry.place == from.entry.place ? DOS_OK : DOS_ERR_FILE_EXISTS;
    ImageResolved to = from;
    to.name = landing.name;
    to.valid_name = true;
    return move_entry(from, to);
}

DosError image_make_directory(const char* path) {
    ImageResolved r;
    if (const DosError e = resolve_on_image(path, true, r); e != DOS_OK)
        return e;
    if (r.exists || r.last.empty() || r.last == "." || r.last == "..")
        return DOS_ERR_ACCESS_DENIED;
    if (!r.valid_name)
        return DOS_ERR_PATH_NOT_FOUND;
    return make_directory_in(r, r.name);
}

DosError image_make_directory_after(const char* directory, const char* source) {
    ImageResolved r;
    ImageLanding landing;
    if (const DosError e = find_landing(source, directory, r, landing); e != DOS_OK)
        return e;
    return landing.exists ? DOS_ERR_ACCESS_DENIED : make_directory_in(r, landing.name, landing.long_name);
}

DosError image_remove_directory(const char* path) {
    ImageResolved r;
    if (const DosError e = resolve_existing_on_image(path, r); e != DOS_OK)
        return e;
    if (!is_directory(r.entry))
        return DOS_ERR_PATH_NOT_FOUND;
    std::vector<std::string> inside = r.dos_directory;
    inside.push_back(text_of_fat_name(r.entry.raw.name()));
    const std::string& current = current_directory_of(r.drive);
    const std::string removed = join_dos(inside);
    if (current == removed || current.starts_with(removed + "\\"))
        return DOS_ERR_CURRENT_DIRECTORY;
    bool empty = false;
    if (const FatStatus st = r.volume->is_empty(r.entry.raw.first_cluster(), empty); st != FatStatus::OK)
        return image_error(st, r.drive);
    if (!empty)
        return DOS_ERR_ACCESS_DENIED;
    const ChainsInFlight in_flight(r.drive, {r.entry.raw.first_cluster()});
    return image_error(r.volume->remove_with_clusters(r.entry), r.drive);
}

DosError image_set_path_time(const char* path, uint16_t date, uint16_t time) {
    ImageResolved r;
    if (const DosError e = resolve_on_image(path, true, r); e != DOS_OK)
        return e;
    if (!r.last.empty() && r.last != ".") {
        if (!r.exists)
            return r.last == ".." ? DOS_ERR_PATH_NOT_FOUND : DOS_ERR_FILE_NOT_FOUND;
        r.entry.raw.set_time(date, time);
        return image_error(r.volume->write_entry(r.entry), r.drive);
    }
    // The directory itself: its "." entry (the root has none).
    const FatName self = dot_name(1);
    FatEntry entry;
    if (r.directory == 0)
        return DOS_ERR_PATH_NOT_FOUND;
    if (const FatStatus st = r.volume->find(r.directory, self, entry); st != FatStatus::OK)
        return image_error(st == FatStatus::NOT_FOUND ? FatStatus::DAMAGED : st, r.drive);
    entry.raw.set_time(date, time);
    return image_error(r.volume->write_entry(entry), r.drive);
}

DosError image_directory_identity(const char* path, DirectoryIdentity& identity) {
    ImageResolved r;
    if (const DosError e = resolve_on_image(path, false, r); e != DOS_OK)
        return e;
    identity.device = uint64_t(1) << 63 | uint64_t(r.drive);   // no host device has such a number
    identity.inode = r.directory;
    return DOS_OK;
}

DosError image_get_disk_free_space(int drive, DiskFreeSpace& space) {
    const int d = drive == 0 ? dos_get_current_drive() : drive - 1;
    DosError error = DOS_OK;
    FatVolume* volume = image_volume(d, error);
    if (!volume)
        return error;
    const FatGeometry& g = volume->geometry();
    space.sectors_per_cluster = g.sectors_per_cluster;
    space.bytes_per_sector = g.bytes_per_sector;
    space.total_clusters = g.cluster_count;
    space.free_clusters = volume->free_clusters();
    return DOS_OK;
}
