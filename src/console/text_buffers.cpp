#include "console/text_buffers.h"

#include "console/text_screen.h"

#include <cstring>

bool append_text(char* destination, size_t capacity, const char* source) {
    if (capacity == 0)
        return source[0] == 0;
    size_t length = strnlen(destination, capacity - 1);
    size_t i = 0;
    while (source[i] != 0) {
        const size_t unit = is_kanji_lead_byte(static_cast<unsigned char>(source[i])) && source[i + 1] ? 2 : 1;
        if (length + unit > capacity - 1) {
            destination[length] = 0;
            return false;
        }
        std::memcpy(destination + length, source + i, unit);
        length += unit;
        i += unit;
    }
    destination[length] = 0;
    return true;
}

bool copy_text(char* destination, size_t capacity, const char* source) {
    if (capacity > 0)
        destination[0] = 0;
    return append_text(destination, capacity, source);
}
