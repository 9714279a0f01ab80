// The host side of text: UTF-8 (terminal, host names) to and from the Shift-JIS (CP932) that
// the system uses everywhere, and the Shift-JIS/JIS arithmetic of the text VRAM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The one lead-byte rule of the DOS side's Shift-JIS: 81h-9Fh and E0h-EFh. F0h-FCh are
// single-byte characters here, as the text screen draws them.
bool is_shift_jis_lead_byte(uint8_t byte);
// Bytes of the character at `i` of `text`: 2 for a lead byte whose second byte is there.
size_t shift_jis_char_length(const std::string& text, size_t i);

// Converts all of `utf8`; false when a character has no CP932 form or the input is not UTF-8.
bool utf8_to_shift_jis(const std::string& utf8, std::string& shift_jis);
// Converts `length` bytes of UTF-8 into `out` (`capacity` bytes, always NUL-terminated)
// without allocating: a character that has no CP932 form, or a byte that is no part of a
// UTF-8 character, becomes "?"; a cut for room never splits a character. Returns the bytes
// written before the NUL.
size_t utf8_to_shift_jis_text(const char* utf8, size_t length, char* out, size_t capacity);
// Whether the `length` bytes are UTF-8: every byte from 80h on is part of a whole character.
bool is_utf8(const char* text, size_t length);
// Converts all of `shift_jis`; false when a byte sequence has no Unicode form.
bool shift_jis_to_utf8(const std::string& shift_jis, std::string& utf8);
// `shift_jis` with each byte that begins no character of a Unicode form spelt "%xx" (its value
// in two lower-case hex digits), as unar and lsar spell such bytes of a name: the result
// converts whole, and the spelling tells the byte back.
std::string spell_bytes_without_character(const std::string& shift_jis);

// UTF-8 to UTF-16 (the code units of a long name on a FAT disk) and back; false when the input
// is not UTF-8, or not UTF-16 (a lone surrogate).
bool utf8_to_utf16(const std::string& utf8, std::u16string& utf16);
bool utf16_to_utf8(const std::u16string& utf16, std::string& utf8);

// JIS X 0208 row and cell bytes (0x21-0x7E) of a double-byte Shift-JIS character.
void shift_jis_to_jis(uint8_t lead, uint8_t trail, uint8_t& row, uint8_t& cell);
