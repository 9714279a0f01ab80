// The contents readers on archives of 1,000 members at their root, made by the real tools
// (zip, jlha, arj) on a temporary drive: time per listing. Not a test: run with `make bench`.
#include "archive/archive_listing.h"
#include "archive/archiver_table.h"
#include "browser/file_table.h"
#include "dialogs/messages.h"
#include "member_archives.h"
#include "support/temp_drive.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The drive with the three archives.
const TempDrive& archive_drive() {
    static TempDrive drive;
    static bool made = false;
    if (!made) {
        make_member_archives(drive.root());
        made = true;
    }
    return drive;
}

void BM_ListArchiveRoot(benchmark::State& state) {
    const MemberArchive& archive = MEMBER_ARCHIVES[state.range(0)];
    archive_drive();
    const std::string path = std::string("A:\\") + archive.name;
    for (auto _ : state) {
        archive_dir.clear();
        last_error = ERR_NONE;
        read_archive_listing(path.c_str(), archive.row);
    }
    if (entry_count != MEMBER_COUNT || last_error != ERR_NONE)
        state.SkipWithError("the listing is not the archive's 1,000 members");
    state.SetLabel(archive.name);
    state.counters["members"] = entry_count;
}
BENCHMARK(BM_ListArchiveRoot)->DenseRange(0, MEMBER_ARCHIVE_COUNT - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
