#include "console/text_buffers.h"

#include "console/text_screen.h"

#include <cstring>

namespace {

// The characters of `source` before `end` (or its NUL) after the text in `destination`.
bool append_before(char* destination, size_t capacity, const char* source, const char* end) {
    if (capacity == 0)
        return source[0] == 0 || source == end;
    size_t length = strnlen(destination, capacity - 1);
    for (const char* p = source; *p != 0 && (end == nullptr || p < end);) {
        const size_t unit = char_length(p);
        if (length + unit > capacity - 1) {
            destination[length] = 0;
            return false;
        }
        std::memcpy(destination + length, p, unit);
        length += unit;
        p += unit;
    }
    destination[length] = 0;
    return true;
}

}  // namespace

bool append_text(char* destination, size_t capacity, const char* source) {
    return append_before(destination, capacity, source, nullptr);
}

bool copy_text(char* destination, size_t capacity, const char* source) {
    if (capacity > 0)
        destination[0] = 0;
    return append_text(destination, capacity, source);
}

bool copy_text_before(char* destination, size_t capacity, const char* source, const char* end) {
    if (capacity > 0)
        destination[0] = 0;
    return append_before(destination, capacity, source, end);
}

void cut_text(char* text, size_t capacity) {
    if (capacity == 0)
        return;
    size_t length = 0;
    while (text[length] != 0) {
        const size_t unit = char_length(text + length);
        if (length + unit > capacity - 1)
            break;
        length += unit;
    }
    text[length] = 0;
}
