// The user's QUEN.CNF applied in memory. Writes config only, and only from a whole usable text.
#include "config/user_settings.h"

#include "console/text_buffers.h"

namespace {

constexpr char FILE_NAME[] = "/QUEN.CNF";

// The text as read, one byte more than accepted to tell a text too large.
char text[CONFIG_TEXT_MAX + 1];
ConfigBlock image;

}  // namespace

UserSettings apply_user_settings(char (&path)[HOST_PATH_MAX], ConfigTextReport& report) {
    report = {CONFIG_TEXT_OK, 0, 0};
    if (!config_directory(path, sizeof path) || !append_text(path, FILE_NAME) || !host_file_exists(path))
        return USER_SETTINGS_NONE;
    size_t size = 0;
    if (!host_read_file(path, text, sizeof text, size)) {
        report.result = CONFIG_TEXT_CANNOT_OPEN;
        return USER_SETTINGS_REFUSED;
    }
    if (size > CONFIG_TEXT_MAX) {
        report.result = CONFIG_TEXT_TOO_LARGE;
        return USER_SETTINGS_REFUSED;
    }
    clear_installation_image(image);
    report = read_configuration_text(text, size, image);
    if (report.result != CONFIG_TEXT_OK)
        return USER_SETTINGS_REFUSED;
    install_image(image, config);
    return USER_SETTINGS_APPLIED;
}
