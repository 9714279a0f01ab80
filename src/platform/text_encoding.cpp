// CP932 conversions through glibc iconv; one descriptor per direction, opened on first use.
#include "platform/text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// The descriptors of the two directions, opened on first use; iconv_t(-1) where there is none.
iconv_t to_shift_jis() {
    static const iconv_t descriptor = iconv_open("CP932", "UTF-8");
    return descriptor;
}

iconv_t to_utf8() {
    static const iconv_t descriptor = iconv_open("UTF-8", "CP932");
    return descriptor;
}

// Converts all of `input` through the descriptor `direction` gives, from its initial state.
// ASCII, which both encodings spell alike, is taken as it is, without opening a descriptor.
bool convert(iconv_t (*direction)(), const std::string& input, std::string& output) {
    if (std::all_of(input.begin(), input.end(), [](char c) { return uint8_t(c) < 0x80; })) {
        output = input;
        return true;
    }
    const iconv_t descriptor = direction();
    if (descriptor == iconv_t(-1))
        return false;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    output.clear();
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    while (in_left > 0) {
        char buffer[256];
        char* out = buffer;
        size_t out_left = sizeof buffer;
        const size_t result = iconv(descriptor, &in, &in_left, &out, &out_left);
        output.append(buffer, size_t(out - buffer));
        if (result == size_t(-1) && errno != E2BIG)
            return false;
    }
    return true;
}

// Bytes of the UTF-8 character that starts at `text` (length bytes left): its encoded length
// when every continuation byte is there, else 1.
size_t utf8_character_length(const unsigned char* text, size_t length) {
    size_t n = 1;
    if (text[0] >= 0xC2 && text[0] <= 0xDF)
        n = 2;
    else if (text[0] >= 0xE0 && text[0] <= 0xEF)
        n = 3;
    else if (text[0] >= 0xF0 && text[0] <= 0xF4)
        n = 4;
    if (n > length)
        return 1;
    for (size_t i = 1; i < n; ++i)
        if ((text[i] & 0xC0) != 0x80)
            return 1;
    return n;
}

}  // namespace

size_t utf8_to_shift_jis_text(const char* utf8, size_t length, char* out, size_t capacity) {
    if (capacity == 0)
        return 0;
    if (std::all_of(utf8, utf8 + length, [](char c) { return uint8_t(c) < 0x80; })) {
        const size_t n = std::min(length, capacity - 1);
        std::memcpy(out, utf8, n);
        out[n] = 0;
        return n;
    }
    const iconv_t descriptor = to_shift_jis();
    char* in = const_cast<char*>(utf8);
    size_t in_left = length;
    char* next = out;
    size_t out_left = capacity - 1;   // room for the NUL
    if (descriptor == iconv_t(-1)) {
        *next = 0;
        return 0;
    }
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    while (in_left > 0) {
        if (iconv(descriptor, &in, &in_left, &next, &out_left) != size_t(-1))
            break;
        if (errno == E2BIG || out_left == 0)
            break;
        // A character it cannot convert, a stray byte, or a character cut off at the end.
        const size_t skip = utf8_character_length(reinterpret_cast<const unsigned char*>(in), in_left);
        in += skip;
        in_left -= skip;
        *next++ = '?';
        --out_left;
    }
    *next = 0;
    return size_t(next - out);
}

bool is_utf8(const char* text, size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;) {
        const size_t n = utf8_character_length(bytes + i, length - i);
        if (n == 1 && bytes[i] >= 0x80)
            return false;
        i += n;
    }
    return true;
}

bool is_shift_jis_lead_byte(uint8_t byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF);
}

size_t shift_jis_char_length(const std::string& text, size_t i) {
    return is_shift_jis_lead_byte(uint8_t(text[i])) && i + 1 < text.size() ? 2 : 1;
}

bool utf8_to_shift_jis(const std::string& utf8, std::string& shift_jis) {
    return convert(to_shift_jis, utf8, shift_jis);
}

bool shift_jis_to_utf8(const std::string& shift_jis, std::string& utf8) {
    return convert(to_utf8, shift_jis, utf8);
}

std::string spell_bytes_without_character(const std::string& shift_jis) {
    std::string spelt;
    for (size_t i = 0; i < shift_jis.size();) {
        const size_t length = is_shift_jis_lead_byte(uint8_t(shift_jis[i])) && i + 1 < shift_jis.size() ? 2 : 1;
        std::string utf8;
        if (shift_jis_to_utf8(shift_jis.substr(i, length), utf8)) {
            spelt += shift_jis.substr(i, length);
            i += length;
        } else {
            constexpr char HEX[] = "0123456789abcdef";
            const uint8_t byte = uint8_t(shift_jis[i++]);
            spelt += {'%', HEX[byte >> 4], HEX[byte & 0x0F]};
        }
    }
    return spelt;
}

bool utf8_to_utf16(const std::string& utf8, std::u16string& utf16) {
    utf16.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        const size_t n = utf8_character_length(bytes + i, utf8.size() - i);
        if (n == 1 && bytes[i] >= 0x80)
            return false;
        uint32_t code = n == 1 ? bytes[i] : bytes[i] & (0x7F >> n);
        for (size_t k = 1; k < n; ++k)
            code = code << 6 | (bytes[i + k] & 0x3F);
        if (code >= 0x10000) {
            code -= 0x10000;
            utf16.push_back(char16_t(0xD800 | code >> 10));
            utf16.push_back(char16_t(0xDC00 | (code & 0x3FF)));
        } else {
            utf16.push_back(char16_t(code));
        }
        i += n;
    }
    return true;
}

bool utf16_to_utf8(const std::u16string& utf16, std::string& utf8) {
    utf8.clear();
    for (size_t i = 0; i < utf16.size(); ++i) {
        uint32_t code = utf16[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10 | (utf16[++i] - 0xDC00));
        else if (code >= 0xD800 && code <= 0xDFFF)
            return false;
        if (code < 0x80) {
            utf8.push_back(char(code));
        } else if (code < 0x800) {
            utf8.push_back(char(0xC0 | code >> 6));
            utf8.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            utf8.push_back(char(0xE0 | code >> 12));
            utf8.push_back(char(0x80 | (code >> 6 & 0x3F)));
            utf8.push_back(char(0x80 | (code & 0x3F)));
        } else {
            utf8.push_back(char(0xF0 | code >> 18));
            utf8.push_back(char(0x80 | (code >> 12 & 0x3F)));
            utf8.push_back(char(0x80 | (code >> 6 & 0x3F)));
            utf8.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return true;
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
