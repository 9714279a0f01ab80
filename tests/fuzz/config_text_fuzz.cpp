// Fuzzes the reader of QUEN.CNF: any bytes are read into an installation image, the palette
// lines are read, and the palette lines are rewritten in place. Nothing may be read or
// written outside the text or the image, and a refused text must leave the image as it was.
#include "config/config_block.h"
#include "config/config_text.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that reading one byte past the text is caught.
    std::vector<char> text(data, data + size);
    static ConfigBlock image;
    static ConfigBlock before;
    clear_installation_image(image);
    std::memcpy(&before, &image, sizeof image);
    const ConfigTextReport report = read_configuration_text(text.data(), text.size(), image);
    if (report.result != CONFIG_TEXT_OK && std::memcmp(&before, &image, sizeof image) != 0)
        std::abort();   // a refused text wrote into the image

    PaletteTriple a{}, b{};
    read_palette_lines(text.data(), text.size(), a, b);
    const std::vector<char> original = text;
    const ConfigTextReport rewrite = rewrite_palette_lines(text.data(), text.size(), a, b);
    if (rewrite.result != CONFIG_TEXT_OK && text != original)
        std::abort();   // a refused rewrite changed the text
    return 0;
}
