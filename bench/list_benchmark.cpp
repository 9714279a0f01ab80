// The file list on a drive of 1,000 files: a full repaint (read, sort, layout, draw) and the
// terminal bytes of a cursor move and a page change. Not a test: run with `make bench`.
#include "browser/cursor_marks.h"
#include "browser/file_table.h"
#include "browser/list_screen.h"
#include "browser/sorting.h"
#include "core/main_loop.h"
#include "core/start_up.h"
#include "platform/screen.h"
#include "platform/term/renderer.h"
#include "support/temp_drive.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int FILE_COUNT = 1000;
constexpr int TERM_COLUMNS = 80;

// Names in a scattered order, a few extensions, sizes of a few bytes to some kilobytes.
void fill_drive(const TempDrive& drive) {
    static const char* const EXTS[] = {"TXT", "DOC", "C", "H", "EXE", "LZH", "BAT", ""};
    for (int i = 0; i < FILE_COUNT; ++i) {
        const int n = (i * 7919) % FILE_COUNT;
        char name[16];
        const char* ext = EXTS[i % 8];
        std::snprintf(name, sizeof name, "F%04d%s%s", n, ext[0] ? "." : "", ext);
        drive.write_file(name, std::string(size_t(i * 37 % 5000), 'x'));
    }
}

// The screen as the main loop leaves it after start-up, sorted by name, cursor home.
void repaint_home() {
    refresh_level = REFRESH_CURSOR_HOME;
    refresh_screen();
}

int term_rows() { return line_count; }

void BM_FullRepaint(benchmark::State& state) {
    for (auto _ : state) {
        refresh_level = REFRESH_READ;
        refresh_screen();
    }
    state.counters["entries"] = entry_count;
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

// Bytes of the frame after one cursor move (from the drive row to the first file) and after
// a page change, the first frame (a full repaint of the terminal) already sent. The counts
// are the same every time, so one iteration does.
void BM_RendererBytes(benchmark::State& state) {
    size_t first = 0, cursor_move = 0, page_change = 0;
    for (auto _ : state) {
        repaint_home();
        Renderer renderer{TerminalCapabilities{}};
        first = renderer.frame(capture_screen(), TERM_COLUMNS, term_rows()).size();
        cursor_down();
        cursor_move = renderer.frame(capture_screen(), TERM_COLUMNS, term_rows()).size();
        next_page();
        page_change = renderer.frame(capture_screen(), TERM_COLUMNS, term_rows()).size();
    }
    state.counters["bytes_first_frame"] = double(first);
    state.counters["bytes_per_cursor_move"] = double(cursor_move);
    state.counters["bytes_per_page_change"] = double(page_change);
}
BENCHMARK(BM_RendererBytes)->Unit(benchmark::kMicrosecond)->Iterations(1);

// One iteration moves the cursor down a whole page, rendering after each move; the moves
// carry on down the list (and round), so each page's change is in it. Time is per move.
void BM_CursorSweep(benchmark::State& state) {
    repaint_home();
    Renderer renderer{TerminalCapabilities{}};
    renderer.frame(capture_screen(), TERM_COLUMNS, term_rows());
    size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < items_per_page; ++i) {
            cursor_down();
            bytes += renderer.frame(capture_screen(), TERM_COLUMNS, term_rows()).size();
        }
    }
    const double moves = double(state.iterations()) * items_per_page;
    state.counters["time_per_move"] =
        benchmark::Counter(moves, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_move"] = double(bytes) / moves;
}
BENCHMARK(BM_CursorSweep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TempDrive drive;
    fill_drive(drive);
    start_up("");
    sort_order = SORT_BY_NAME;
    repaint_home();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
