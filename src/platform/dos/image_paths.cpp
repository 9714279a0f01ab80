// DOS paths on image drives: a path walked through the directories of the volume, the current
// directory of an image drive, and the name an image's entry lands under elsewhere. Writes the
// current directories alone; never changes the volume.
#include "platform/dos/files_internal.h"

#include "platform/text_encoding.h"

DosError resolve_on_image(const char* path, bool want_last, ImageResolved& r) {
    DosPathParts parts;
    if (const DosError e = take_path_apart(path, want_last, parts); e != DOS_OK)
        return e;
    r.drive = parts.drive;
    DosError error = DOS_OK;
    r.volume = image_volume(r.drive, error);
    if (!r.volume)
        return error;
    std::vector<FatName> names;
    r.dos_directory.clear();
    for (const std::string& component : parts.directory) {
        FatName name;
        if (!fat_name_of(component, name))
            return DOS_ERR_PATH_NOT_FOUND;
        names.push_back(name);
        r.dos_directory.push_back(text_of_fat_name(name.data()));
    }
    if (const FatStatus st = r.volume->walk(names, r.directory); st != FatStatus::OK)
        return image_error(st, r.drive);
    r.last = parts.last;
    r.exists = false;
    r.valid_name = !r.last.empty() && r.last != "." && r.last != ".." && fat_name_of(r.last, r.name);
    if (!r.valid_name)
        return DOS_OK;
    const FatStatus st = r.volume->find(r.directory, r.name, r.entry);
    r.exists = st == FatStatus::OK;
    return st == FatStatus::OK || st == FatStatus::NOT_FOUND ? DOS_OK : image_error(st, r.drive);
}

DosError resolve_existing_on_image(const char* path, ImageResolved& r) {
    const DosError e = resolve_on_image(path, true, r);
    if (e != DOS_OK)
        return e;
    if (r.last.empty() || r.last == "." || r.last == "..")
        return DOS_ERR_PATH_NOT_FOUND;
    return r.exists ? DOS_OK : DOS_ERR_FILE_NOT_FOUND;
}

DosError image_change_directory(const char* path) {
    ImageResolved r;
    if (const DosError e = resolve_on_image(path, false, r); e != DOS_OK)
        return e;
    const std::string joined = join_dos(r.dos_directory);
    if (joined.size() > DOS_DIRECTORY_PATH_MAX)
        return DOS_ERR_PATH_NOT_FOUND;
    set_current_directory(r.drive, joined);
    return DOS_OK;
}

DosError image_landing_name(const char* source, LandingName& landing) {
    ImageResolved r;
    if (const DosError e = resolve_existing_on_image(source, r); e != DOS_OK)
        return e;
    return image_landing_of_entry(r.drive, *r.volume, r.entry, landing);
}

DosError image_landing_of_entry(int drive, FatVolume& volume, const FatEntry& entry, LandingName& landing) {
    landing.shown = text_of_fat_name(entry.raw.name());
    std::u16string long_name;
    if (const FatStatus st = volume.long_name(entry, long_name); st != FatStatus::OK)
        return image_error(st, drive);
    std::string host_name;
    if (!long_name.empty() && utf16_to_utf8(long_name, host_name) && host_name != "." && host_name != ".." &&
        host_name.find_first_of(std::string("/\0", 2)) == std::string::npos) {
        landing.host_name = host_name;
        return DOS_OK;
    }
    return host_name_for_new(landing.shown, landing.host_name) ? DOS_OK : DOS_ERR_FILE_NOT_FOUND;
}
