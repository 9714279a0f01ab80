#include "platform/host_options.h"

HostOptions& host_options() {
    static HostOptions options;
    return options;
}
