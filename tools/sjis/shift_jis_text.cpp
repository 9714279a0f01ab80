// The kind of a text and its conversions; one iconv descriptor per conversion object.
#include "shift_jis_text.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace {

// Runs `descriptor` over `in` into `out`; answers iconv's errno where it stopped (0 when all
// of `in` was taken), with `in`/`left` at that place.
int convert_some(iconv_t descriptor, char*& in, size_t& left, std::string& out) {
    while (left > 0) {
        char buffer[4096];
        char* next = buffer;
        size_t room = sizeof buffer;
        const size_t result = iconv(descriptor, &in, &left, &next, &room);
        out.append(buffer, size_t(next - buffer));
        if (result == size_t(-1) && errno != E2BIG)
            return errno;
    }
    return 0;
}

iconv_t open_converter(const char* to, const char* from) {
    const iconv_t descriptor = iconv_open(to, from);
    if (descriptor == iconv_t(-1))
        throw std::runtime_error(std::string("no ") + from + " to " + to + " conversion on this host");
    return descriptor;
}

// Bytes of the well-formed UTF-8 character at `s` (`left` bytes there), 0 for none. `cut`
// is set where a well-formed start runs past the end.
size_t utf8_length(const uint8_t* s, size_t left, bool& cut) {
    cut = false;
    const uint8_t b = s[0];
    size_t n;
    uint8_t low = 0x80;   // the range of the second byte
    uint8_t high = 0xBF;
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            low = 0xA0;   // no overlong forms
        if (b == 0xED)
            high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        if (i == left) {
            cut = true;
            return 0;
        }
        const uint8_t lowest = i == 1 ? low : 0x80;
        const uint8_t highest = i == 1 ? high : 0xBF;
        if (s[i] < lowest || s[i] > highest)
            return 0;
    }
    return n;
}

bool is_utf8(const std::string& text, bool whole) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();) {
        bool cut = false;
        const size_t n = utf8_length(bytes + i, text.size() - i, cut);
        if (n == 0)
            return cut && !whole;
        i += n;
    }
    return true;
}

bool decodes_as_cp932(const std::string& text, bool whole) {
    const iconv_t descriptor = open_converter("UTF-8", "CP932");
    char* in = const_cast<char*>(text.data());
    size_t left = text.size();
    std::string ignored;
    const int stop = convert_some(descriptor, in, left, ignored);
    iconv_close(descriptor);
    return stop == 0 || (stop == EINVAL && !whole);
}

}  // namespace

TextKind text_kind(const std::string& sample, bool whole) {
    if (sample.find('\0') != std::string::npos)
        return TextKind::Other;
    if (is_utf8(sample, whole))
        return TextKind::Utf8;
    return decodes_as_cp932(sample, whole) ? TextKind::ShiftJis : TextKind::Other;
}

ShownText::ShownText() : to_utf8_(open_converter("UTF-8", "CP932")) {}

ShownText::~ShownText() { iconv_close(to_utf8_); }

void ShownText::put(const char* data, size_t size, bool last, std::string& out) {
    if (size > 0)
        pending_.append(data, size);
    char* in = pending_.data();
    size_t left = pending_.size();
    std::string utf8;
    for (;;) {
        const int stop = convert_some(to_utf8_, in, left, utf8);
        if (stop == 0 || (stop == EINVAL && !last))
            break;   // all taken, or a cut character that the next piece completes
        // A byte that is no character, or begins one that is cut off for good.
        utf8 += MARK;
        ++in;
        --left;
    }
    pending_.erase(0, pending_.size() - left);

    for (const char c : utf8) {
        if (cr_pending_ && c != '\n')
            out += '\r';
        cr_pending_ = c == '\r';
        if (!cr_pending_)
            out += c;
    }
    if (last && cr_pending_) {
        out += '\r';
        cr_pending_ = false;
    }
}

std::string shown_text(const std::string& shift_jis) {
    ShownText shown;
    std::string out;
    shown.put(shift_jis.data(), shift_jis.size(), true, out);
    return out;
}

bool shift_jis_form(const std::string& text, std::string& shift_jis, size_t& bad_offset) {
    const iconv_t descriptor = open_converter("CP932", "UTF-8");
    char* in = const_cast<char*>(text.data());
    size_t left = text.size();
    shift_jis.clear();
    const int stop = convert_some(descriptor, in, left, shift_jis);
    iconv_close(descriptor);
    bad_offset = size_t(in - text.data());
    return stop == 0;
}
