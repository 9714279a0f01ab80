// The one guard of the global state, installed for every test by the tests' main: each test
// starts on a freshly powered-on machine with the null frontend and the host options of a
// plain start, and the system's records as the program starts with them (the configuration
// block, and each subsystem's record of globals); when it ends, those records are given back.
// So a test passes alone or in any order, as in its own process.
#pragma once

#include "archive/archive_state.h"
#include "browser/browser_state.h"
#include "config/config_block.h"
#include "console/console_layer_state.h"
#include "core/core_state.h"
#include "dialogs/dialog_state.h"
#include "disk/disk_state.h"
#include "fileops/fileops_state.h"
#include "launch/launch_state.h"

#include <gtest/gtest.h>

class GlobalStateGuard : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& test) override;
    void OnTestEnd(const testing::TestInfo& test) override;

private:
    // The system's records as the test found them.
    struct Saved {
        ConsoleLayerState console;
        ProgramData program;
        DialogState dialogs;
        BrowserState browser;
        LaunchState launch;
        FileopsState fileops;
        DiskState disk;
        ArchiveState archive;
        CoreState core;
    };
    Saved saved_;
};
