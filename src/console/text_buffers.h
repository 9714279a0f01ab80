// Bounded copy and append into fixed NUL-terminated Shift-JIS buffers. The capacity comes
// from the array type (or is passed with the pointer); a cut never splits a double-byte
// character, and the result is always terminated.
#pragma once

#include <cstddef>

// Returns false when `source` did not fit whole.
bool copy_text(char* destination, size_t capacity, const char* source);
bool append_text(char* destination, size_t capacity, const char* source);

// The bytes of `source` before `end` (all of it when `end` is null), cut as copy_text cuts;
// a double-byte character that begins before `end` is taken whole.
bool copy_text_before(char* destination, size_t capacity, const char* source, const char* end);
// Cuts `text` in place to what fits in `capacity` bytes with its NUL.
void cut_text(char* text, size_t capacity);

template <size_t N>
bool copy_text(char (&destination)[N], const char* source) {
    return copy_text(destination, N, source);
}

template <size_t N>
bool copy_text_before(char (&destination)[N], const char* source, const char* end) {
    return copy_text_before(destination, N, source, end);
}

template <size_t N>
bool append_text(char (&destination)[N], const char* source) {
    return append_text(destination, N, source);
}
