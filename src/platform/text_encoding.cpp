// CP932 conversions through glibc iconv; one descriptor per direction, opened on first use.
#include "platform/text_encoding.h"

#include <cerrno>
#include <iconv.h>

namespace {

bool convert(const char* to, const char* from, const std::string& input, std::string& output) {
    iconv_t descriptor = iconv_open(to, from);
    if (descriptor == iconv_t(-1))
        return false;
    output.clear();
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    bool ok = true;
    while (in_left > 0) {
        char buffer[256];
        char* out = buffer;
        size_t out_left = sizeof buffer;
        const size_t result = iconv(descriptor, &in, &in_left, &out, &out_left);
        output.append(buffer, size_t(out - buffer));
        if (result == size_t(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    iconv_close(descriptor);
    return ok;
}

}  // namespace

bool is_shift_jis_lead_byte(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}

bool utf8_to_shift_jis(const std::string& utf8, std::string& shift_jis) {
    return convert("CP932", "UTF-8", utf8, shift_jis);
}

bool shift_jis_to_utf8(const std::string& shift_jis, std::string& utf8) {
    return convert("UTF-8", "CP932", shift_jis, utf8);
}

void shift_jis_to_jis(uint8_t lead, uint8_t trail, uint8_t& row, uint8_t& cell) {
    const int base = 2 * (lead & 0x3F);
    if (trail < 0x9F) {
        row = uint8_t(base + 0x1F);
        cell = uint8_t(trail - (trail < 0x80 ? 0x1F : 0x20));
    } else {
        row = uint8_t(base + 0x20);
        cell = uint8_t(trail - 0x7E);
    }
}
