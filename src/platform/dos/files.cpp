// The power-on state of the MS-DOS file services, whose parts live in the files beside this one
// (files_internal.h lists them), and the views forgotten after a child program. Writes only
// through those parts.
#include "platform/dos/files_internal.h"

#include "platform/drives/directory_views.h"

void forget_directory_views() { distrust_all_views(); }

void reset_files() {
    close_all_handles();
    reset_searches();
    reset_current_directories();
    dos_set_critical_error_vector(nullptr);
    reset_memory_blocks();
    reset_fault_injection();
    set_file_removed_at_stop(nullptr);
}
