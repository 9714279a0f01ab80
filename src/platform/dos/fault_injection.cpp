// Fault injection for tests: the Nth host read or write fails, the Nth write stores corrupted
// data, host reads come back short, a drive's files may grow by only so many bytes, the host
// has no unnamed files, disk images stop taking writes, files are written at a slow disk's
// rate. Writes the injection state alone (and lets time pass for the rate); the
// handles and copies ask it before each host read and write.
#include "platform/dos/files_internal.h"

#include "platform/pc98/retrace.h"

#include <algorithm>
#include <cerrno>
#include <map>

namespace {

int injected_error = 0;
int injected_countdown = 0;
int corruption_countdown = 0;
size_t short_read_size = 0;   // 0: reads take what the host gives
bool no_unnamed_files = false;
int image_writes_kept = -1;   // negative: every image write is kept
std::map<int, uint64_t> write_limits;   // drive -> bytes it still accepts
uint64_t write_rate = 0;   // bytes a second files are written at; 0: as fast as the host

}  // namespace

bool injected_failure() {
    if (injected_countdown <= 0 || --injected_countdown > 0)
        return false;
    errno = injected_error;
    return true;
}

bool injected_corruption() { return corruption_countdown > 0 && --corruption_countdown == 0; }

size_t injected_read_size(size_t count) { return short_read_size > 0 && short_read_size < count ? short_read_size : count; }

uint64_t drive_write_room(int drive) {
    const auto it = write_limits.find(drive);
    return it == write_limits.end() ? DRIVE_WRITE_UNLIMITED : it->second;
}

uint32_t accepted_by_drive(int drive, uint64_t position, uint64_t size, uint32_t count) {
    const auto it = write_limits.find(drive);
    if (it == write_limits.end())
        return count;
    const uint64_t within = size > position ? size - position : 0;
    return uint32_t(std::min<uint64_t>(count, within + it->second));
}

void charge_drive(int drive, uint64_t size, uint64_t end) {
    const auto it = write_limits.find(drive);
    if (it != write_limits.end() && end > size)
        it->second -= std::min<uint64_t>(end - size, it->second);
}

void inject_host_io_failure(int error, int after_calls) {
    injected_error = error;
    injected_countdown = after_calls;
}

void inject_host_write_corruption(int after_calls) { corruption_countdown = after_calls; }

void inject_short_reads(size_t bytes) { short_read_size = bytes; }

void set_drive_write_limit(int drive, uint64_t bytes) {
    if (bytes == DRIVE_WRITE_UNLIMITED)
        write_limits.erase(drive);
    else
        write_limits[drive] = bytes;
}

bool injected_no_unnamed_files() { return no_unnamed_files; }

void inject_no_unnamed_files(bool on) { no_unnamed_files = on; }

bool injected_image_write_drop() {
    if (image_writes_kept < 0)
        return false;
    if (image_writes_kept == 0)
        return true;
    --image_writes_kept;
    return false;
}

void inject_image_write_stop(int writes) { image_writes_kept = writes; }

bool injected_image_writes_stopped() { return image_writes_kept == 0; }

void inject_host_write_rate(uint64_t bytes_per_second) { write_rate = bytes_per_second; }

void pace_written(uint64_t bytes) {
    if (write_rate != 0 && bytes != 0)
        pass_time(double(bytes) / double(write_rate));
}

void reset_fault_injection() {
    write_rate = 0;
    injected_countdown = 0;
    corruption_countdown = 0;
    short_read_size = 0;
    no_unnamed_files = false;
    image_writes_kept = -1;
    write_limits.clear();
}
