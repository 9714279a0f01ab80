// Powers the machine on before each test and copies the system's records around it.
#include "support/global_state_guard.h"

#include "platform/frontend.h"
#include "platform/host_options.h"
#include "platform/machine.h"

void GlobalStateGuard::OnTestStart(const testing::TestInfo&) {
    set_frontend(nullptr);
    host_options() = HostOptions{};
    machine_power_on(MachineSettings{});
    saved_ = {console_layer_state, program_data, dialog_state, browser_state, launch_state,
              fileops_state,       disk_state,   archive_state, core_state};
}

void GlobalStateGuard::OnTestEnd(const testing::TestInfo&) {
    console_layer_state = saved_.console;
    program_data = saved_.program;
    dialog_state = saved_.dialogs;
    browser_state = saved_.browser;
    launch_state = saved_.launch;
    fileops_state = saved_.fileops;
    disk_state = saved_.disk;
    archive_state = saved_.archive;
    core_state = saved_.core;
}
