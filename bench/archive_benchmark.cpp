// The contents readers on archives of 1,000 members at their root, made by the real tools
// (zip, jlha, arj) on a temporary drive: time per listing. Not a test: run with `make bench`.
#include "archive/archive_listing.h"
#include "archive/archiver_table.h"
#include "browser/file_table.h"
#include "dialogs/messages.h"
#include "support/temp_drive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>

namespace {

constexpr int MEMBER_COUNT = 1000;

struct Archive {
    const char* name;
    int row;
    const char* command;   // run in the drive's root; the members lie in FILES
};

const Archive ARCHIVES[] = {
    {"MEMBERS.ZIP", ARCHIVER_PKZIP, "cd FILES && zip -q -X ../MEMBERS.ZIP *"},
    {"MEMBERS.LZH", ARCHIVER_LHA, "cd FILES && jlha a1 ../MEMBERS.LZH *"},
    {"MEMBERS.ARJ", ARCHIVER_ARJ, "cd FILES && arj a ../MEMBERS.ARJ *"},
};

// The drive with the three archives, each of MEMBER_COUNT text files of 1-4 KB stored flat.
const TempDrive& archive_drive() {
    static TempDrive drive;
    static bool made = false;
    if (!made) {
        drive.make_directory("FILES");
        std::mt19937 random(7);
        for (int i = 0; i < MEMBER_COUNT; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "FILES/M%04d.TXT", i);
            std::string text(1024 + random() % 3072, ' ');
            for (char& c : text)
                c = char('a' + random() % 26);
            drive.write_file(name, text);
        }
        for (const Archive& archive : ARCHIVES) {
            const std::string line = "cd '" + drive.root() + "' && " + archive.command + " >/dev/null 2>&1";
            if (std::system(line.c_str()) != 0)
                throw std::runtime_error(std::string("could not make ") + archive.name);
        }
        made = true;
    }
    return drive;
}

void BM_ListArchiveRoot(benchmark::State& state) {
    const Archive& archive = ARCHIVES[state.range(0)];
    archive_drive();
    const std::string path = std::string("A:\\") + archive.name;
    for (auto _ : state) {
        archive_dir[0] = 0;
        last_error = ERR_NONE;
        read_archive_listing(path.c_str(), archive.row);
    }
    if (entry_count != MEMBER_COUNT || last_error != ERR_NONE)
        state.SkipWithError("the listing is not the archive's 1,000 members");
    state.SetLabel(archive.name);
    state.counters["members"] = entry_count;
}
BENCHMARK(BM_ListArchiveRoot)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
