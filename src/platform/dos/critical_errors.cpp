// Host errors as MS-DOS errors, and the critical-error vector (interrupt 24h) that device-level
// faults reach first. Writes the vector alone; never touches a file or the DOS state.
#include "platform/dos/files_internal.h"

#include <cerrno>

namespace {

constexpr uint8_t CRITICAL_WRITE_PROTECT = 0;
constexpr uint8_t CRITICAL_DRIVE_NOT_READY = 2;
constexpr uint8_t CRITICAL_WRITE_FAULT = 10;
constexpr uint8_t CRITICAL_READ_FAULT = 11;

uint8_t default_critical_handler(uint8_t, uint8_t) { return 3; }
CriticalErrorHandler critical_handler = default_critical_handler;

}  // namespace

DosError critical_error(uint8_t code, int drive) {
    critical_handler(code, uint8_t(drive));
    return DOS_ERR_FAIL_ON_CRITICAL;
}

DosError error_of(int error, int drive, bool writing) {
    switch (error) {
    case ENOENT: return DOS_ERR_FILE_NOT_FOUND;
    case ENOTDIR: return DOS_ERR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_ERR_TOO_MANY_OPEN_FILES;
    case EROFS:
        if (writing)
            critical_error(CRITICAL_WRITE_PROTECT, drive);
        return DOS_ERR_ACCESS_DENIED;
    case EIO: return critical_error(writing ? CRITICAL_WRITE_FAULT : CRITICAL_READ_FAULT, drive);
    case EXDEV: return DOS_ERR_NOT_SAME_DEVICE;
    case ENAMETOOLONG: return DOS_ERR_PATH_NOT_FOUND;
    default: return DOS_ERR_ACCESS_DENIED;
    }
}

DosError drive_not_ready(int drive) { return critical_error(CRITICAL_DRIVE_NOT_READY, drive); }

CriticalErrorHandler dos_get_critical_error_vector() { return critical_handler; }
void dos_set_critical_error_vector(CriticalErrorHandler handler) {
    critical_handler = handler ? handler : default_critical_handler;
}
