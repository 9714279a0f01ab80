// The function-key and editing-key definitions of the PC-98 MS-DOS extension (INT DCh): 56
// entries, 786 bytes in key-number order, and the console driver's use of them when a key
// goes down. An entry holds the bytes the key sends, NUL-padded; all zero = no definition.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int KEY_DEFINITION_COUNT = 56;
constexpr size_t KEY_DEFINITION_MAX = 16;
constexpr size_t KEY_DEFINITION_TABLE_SIZE = 786;

// Size of entry `key_number` (1-56): 6 for the editing keys 21-31, 16 otherwise; 0 for a
// number out of range.
size_t key_definition_size(int key_number);
// Offset of the entry in a 786-byte set.
size_t key_definition_offset(int key_number);

// INT DCh CL=0Ch: copies definition `key_number` into `entry` (key_definition_size bytes).
// Returns false (and copies nothing) for a key number out of range.
bool dos_read_key_definition(int key_number, uint8_t* entry);
// INT DCh CL=0Dh: sets definition `key_number` from `entry`.
bool dos_write_key_definition(int key_number, const uint8_t* entry);
// INT DCh CL=0Fh: CTRL+function-key mode. 1: CTRL+f·n and CTRL+vf·n send their own
// definitions (42-56); 0: they send the plain key's definition. The switch is also the
// hand-over of the console: 1 the user's, 0 the program's.
void dos_set_ctrl_key_mode(uint16_t value);
uint16_t ctrl_key_mode();

// The console driver: when the key `scan` goes down with `shift_bits`, does it send a
// definition, and which bytes? Returns false for keys that have no definition slot.
bool console_key_definition(uint8_t scan, uint8_t shift_bits, uint8_t* bytes, size_t& length);
// Key number (1-56) a key sends with the given shift state, or 0.
int key_number_for(uint8_t scan, uint8_t shift_bits);

// Back to the user's start-up definitions: the function and editing keys send what a
// terminal program expects (xterm sequences).
void reset_key_definitions();
