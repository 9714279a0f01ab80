/*
 * Checks the console's keyboard calls against an emulated PC-98: a test taps scan codes or sets
 * held modifiers on the machine, then reads back through read_held_key, read_key_char and the key
 * definition calls. The fixture powers on a fresh machine with a virtual clock before each test,
 * and tests that run through many keys may power on again inside their loop. What a tap types
 * depends on the loaded key set, so the order is build, load, tap, read. program_key_set must be
 * built before it is loaded.
 */
#include "console/keyboard.h"

#include "platform/dos/interrupts.h"
#include "platform/dos/key_definitions.h"
#include "platform/machine.h"
#include "platform/pc98/keyboard.h"
#include "platform/pc98/memory.h"
#include "platform/pc98/retrace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drops the shift state that key_for_character also finds, so a caller supplies its own modifiers:
// the CTRL+E case passes the scan code of 'e' together with SHIFT_BIT_CTRL. A character without a
// key fails the expectation but does not stop the test.
uint8_t scan_for(char character) {
    uint8_t scan = 0, shift = 0;
    EXPECT_TRUE(key_for_character(uint8_t(character), scan, shift)) << character;
    return scan;
}

// Every character the console has waiting, in order.
std::string read_all_chars() {
    std::string typed;
    int bank = 0;
    // The limit of 64 ends the loop even if the reader keeps returning keys, so a broken buffer
    // fails a comparison instead of hanging the run. Longer input would be cut off here.
    for (int guard = 0; guard < 64; ++guard) {
        const KeyCode key = read_key_char(bank);
        if (key == 0)
            break;
        // Keeps the low byte of the key code, which is enough for the one-byte characters these
        // tests compare.
        typed += char(key);
    }
    return typed;
}

// Interrupt vector 6 sits at 0000:0018 (6 * 4), with the offset word first and the segment word
// after it. The result carries the segment in its high half, so 1234:5678 reads as 0x12345678.
uint32_t stop_vector() {
    return uint32_t(mem_read_word(0, 0x1A)) << 16 | mem_read_word(0, 0x18);
}

void set_stop_vector(uint16_t segment, uint16_t offset) {
    mem_write_word(0, 0x18, offset);
    mem_write_word(0, 0x1A, segment);
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        machine_power_on(settings);
    }
};

TEST_F(KeyboardTest, NoKeyDown) {
    // Starting from -1, which is no bank, shows that the call stores a bank even when it finds no
    // key.
    int bank = -1;
    EXPECT_EQ(read_held_key(bank), KEY_NONE);
    EXPECT_EQ(bank, 0);
}

TEST_F(KeyboardTest, ModifiersAreNotHeldKeys) {
    // Modifiers choose the bank but must not be reported as a key themselves. All three together
    // give bank 3, the same as SHIFT with CTRL.
    keyboard_set_held_modifiers(SHIFT_BIT_SHIFT | SHIFT_BIT_CTRL | SHIFT_BIT_GRPH);
    int bank = -1;
    EXPECT_EQ(read_held_key(bank), KEY_NONE);
    EXPECT_EQ(bank, 3);
}

TEST_F(KeyboardTest, HeldKeyCodes) {
    struct Case {
        uint8_t scan;
        uint8_t shift;
        // The low byte is the key's group and the high byte the mask of its bit in that group. For
        // SCAN_A that is group 3, bit 5: 1 << 5 = 0x20, hence 0x2003.
        KeyCode code;
        int bank;
    };
    const Case cases[] = {
        {SCAN_F1, 0, KEY_F1, 0},
        {SCAN_F2, 0, KEY_F2, 0},
        {SCAN_F3, SHIFT_BIT_SHIFT, KEY_F3, 1},
        {SCAN_F4, 0, KEY_F4, 0},
        {SCAN_F5, SHIFT_BIT_CTRL, KEY_F5, 2},
        {SCAN_F6, SHIFT_BIT_GRPH, KEY_F6, 3},
        {SCAN_F7, 0, KEY_F7, 0},
        {SCAN_F8, SHIFT_BIT_SHIFT | SHIFT_BIT_CTRL, KEY_F8, 3},
        {SCAN_F9, 0, KEY_F9, 0},
        {SCAN_F10, 0, KEY_F10, 0},
        {SCAN_VF1, 0, KEY_VF1, 0},
        {SCAN_VF2, 0, KEY_VF2, 0},
        {SCAN_VF3, SHIFT_BIT_SHIFT, KEY_VF3, 1},
        {SCAN_VF4, 0, KEY_VF4, 0},
        {SCAN_VF5, 0, KEY_VF5, 0},
        {SCAN_STOP, 0, 0x010C, 0},
        {SCAN_COPY, 0, 0x020C, 0},
        {SCAN_ESC, 0, 0x0100, 0},       // group 0
        {SCAN_A, 0, 0x2003, 0},         // group 3, bit 5
        {SCAN_RETURN, 0, 0x1003, 0},
        {SCAN_UP, 0, 0x0407, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scan 0x" << std::hex << int(c.scan));
        // This loop reads no characters, and a tapped key goes on being reported while its
        // characters wait. Without a new power-on an earlier case could answer for a later one.
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        machine_power_on(settings);
        keyboard_tap(c.scan, c.shift);
        int bank = -1;
        EXPECT_EQ(read_held_key(bank), c.code);
        EXPECT_EQ(bank, c.bank);
    }
}

TEST_F(KeyboardTest, HeldKeyWithModifierHeldIsStillTheKey) {
    // The modifiers sit in group 14, above the groups that are asked.
    keyboard_set_held_modifiers(SHIFT_BIT_SHIFT);
    // The tap itself carries no shift bits, so bank 1 below can come only from the modifier set as
    // held before it.
    keyboard_tap(SCAN_F3, 0);
    int bank = -1;
    EXPECT_EQ(read_held_key(bank), KEY_F3);
    EXPECT_EQ(bank, 1);
}

TEST_F(KeyboardTest, ReadingHeldKeyConsumesNothing) {
    keyboard_tap(SCAN_F1, 0);   // the start-up set types a sequence for it
    int bank = 0;
    EXPECT_EQ(read_held_key(bank), KEY_F1);
    // The second read must give the same answer as the first, and the whole three-character
    // sequence must still be waiting afterwards. Once those characters are read, the key no longer
    // counts as held.
    EXPECT_EQ(read_held_key(bank), KEY_F1);
    EXPECT_EQ(read_all_chars(), "\x1bOP");
    EXPECT_EQ(read_held_key(bank), KEY_NONE);
}

TEST_F(KeyboardTest, KeyBank) {
    struct Case {
        uint8_t held;
        int bank;
    };
    // SHIFT counts 1 and CTRL counts 2, so both together give 3. GRPH gives 3 by itself but is
    // ignored beside either of the others: SHIFT with GRPH stays 1. CAPS and KANA have no effect.
    const Case cases[] = {
        {0, 0},
        {SHIFT_BIT_SHIFT, 1},
        {SHIFT_BIT_CTRL, 2},
        {SHIFT_BIT_GRPH, 3},
        {SHIFT_BIT_SHIFT | SHIFT_BIT_CTRL, 3},
        {SHIFT_BIT_SHIFT | SHIFT_BIT_GRPH, 1},
        {SHIFT_BIT_CTRL | SHIFT_BIT_GRPH, 2},
        {SHIFT_BIT_SHIFT | SHIFT_BIT_CTRL | SHIFT_BIT_GRPH, 3},
        {SHIFT_BIT_CAPS, 0},
        {SHIFT_BIT_KANA, 0},
        {SHIFT_BIT_CAPS | SHIFT_BIT_KANA | SHIFT_BIT_SHIFT, 1},
    };
    for (const Case& c : cases) {
        keyboard_set_held_modifiers(c.held);
        EXPECT_EQ(read_key_bank(), c.bank) << "shift bits 0x" << std::hex << int(c.held);
        int bank = -1;
        // Nothing has been typed, so the returned key is of no interest; the bank must be reported
        // even when no character is waiting.
        read_key_char(bank);
        EXPECT_EQ(bank, c.bank) << "shift bits 0x" << std::hex << int(c.held);
    }
}

TEST_F(KeyboardTest, ProgramKeySetLayout) {
    build_program_key_set();
    const uint8_t characters[] = {0x12, 0x03, 0x0A, 0x0B, 0x05, 0x13, 0x04, 0x18, 0x0F, 0x0C, 0x11};
    // Zeroed first, so the comparison of all 786 bytes also demands that entries 1-20 and 32-56
    // are empty and that each editing key's character is followed by five zero bytes.
    FunctionKeySet expected = {};
    for (int i = 0; i < 11; ++i)
        expected[320 + 6 * i] = characters[i];   // entries 21-31 follow 20 entries of 16 bytes
    EXPECT_EQ(std::memcmp(program_key_set, expected, FUNCTION_KEY_SET_SIZE), 0);
}

TEST_F(KeyboardTest, EditingKeysSendControlCharactersWithProgramSet) {
    struct Case {
        const char* name;
        uint8_t scan;
        uint8_t shift;
        KeyCode character;
    };
    // CTRL+E types 0x05, the same character the program set gives the up key, so a reader cannot
    // tell the two apart. The RETURN, ESC and letter rows check that loading the set leaves
    // ordinary keys alone.
    const Case cases[] = {
        {"ROLL UP", SCAN_ROLL_UP, 0, KEY_ROLL_UP},
        {"ROLL DOWN", SCAN_ROLL_DOWN, 0, KEY_ROLL_DOWN},
        {"INS", SCAN_INS, 0, KEY_INS},
        {"DEL", SCAN_DEL, 0, KEY_DEL},
        {"up", SCAN_UP, 0, KEY_UP},
        {"left", SCAN_LEFT, 0, KEY_LEFT},
        {"right", SCAN_RIGHT, 0, KEY_RIGHT},
        {"down", SCAN_DOWN, 0, KEY_DOWN},
        {"HOME/CLR", SCAN_HOME_CLR, 0, KEY_HOME_CLR},
        {"HELP", SCAN_HELP, 0, KEY_HELP},
        {"SHIFT+HOME/CLR", SCAN_HOME_CLR, SHIFT_BIT_SHIFT, KEY_SHIFT_HOME_CLR},
        {"CTRL+E is up", scan_for('e'), SHIFT_BIT_CTRL, KEY_UP},
        {"RETURN", SCAN_RETURN, 0, 0x0D},
        {"ESC", SCAN_ESC, 0, 0x1B},
        {"letter", scan_for('q'), 0, 'q'},
    };
    build_program_key_set();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineSettings settings;
        settings.clock = ClockMode::Virtual;
        machine_power_on(settings);
        // A machine that has just been powered on holds the start-up definitions, so the program
        // set has to be loaded again for each case, although it is built just once.
        load_key_set(program_key_set);
        keyboard_tap(c.scan, c.shift);
        EXPECT_EQ(read_all_chars(), std::string(1, char(c.character)));
    }
}

TEST_F(KeyboardTest, FunctionKeysTypeNothingWithProgramSet) {
    const uint8_t keys[] = {SCAN_F1, SCAN_F5, SCAN_F10, SCAN_VF1, SCAN_VF5};
    const uint8_t shifts[] = {0, SHIFT_BIT_SHIFT, SHIFT_BIT_CTRL};
    build_program_key_set();
    load_key_set(program_key_set);
    // The mode decides which entry CTRL with a function key uses: for f1 it is 42 in mode 1 and 1
    // in mode 0. Both ranges are empty in the program set, so neither mode may type anything.
    for (int ctrl_mode : {0, 1}) {
        set_ctrl_key_mode(ctrl_mode);
        for (uint8_t scan : keys)
            for (uint8_t shift : shifts) {
                keyboard_tap(scan, shift);
                EXPECT_EQ(read_all_chars(), "") << "scan 0x" << std::hex << int(scan) << " shift "
                                                << int(shift) << " mode " << ctrl_mode;
            }
    }
}

TEST_F(KeyboardTest, StartUpDefinitionsTypeSequences) {
    struct Case {
        const char* name;
        uint8_t scan;
        uint8_t shift;
        std::string typed;
    };
    // ESC [ 1 ; 2 H is exactly six characters and leaves no room for a closing zero, so typing has
    // to stop at the size of the entry as well as at a zero.
    const Case cases[] = {
        {"up", SCAN_UP, 0, "\x1b[A"},
        {"ROLL UP", SCAN_ROLL_UP, 0, "\x1b[6~"},
        {"SHIFT+HOME/CLR fills its 6 bytes", SCAN_HOME_CLR, SHIFT_BIT_SHIFT, "\x1b[1;2H"},
        {"f1", SCAN_F1, 0, "\x1bOP"},
        {"CTRL+f1", SCAN_F1, SHIFT_BIT_CTRL, "\x1b[1;5P"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keyboard_tap(c.scan, c.shift);
        EXPECT_EQ(read_all_chars(), c.typed);
    }
}

TEST_F(KeyboardTest, KeyDefinitionSizesAndOffsets) {
    struct Case {
        int key;
        size_t size, offset;
    };
    // Offsets add up the sizes before them: key 32 starts at 20 * 16 + 11 * 6 = 386, and key 57,
    // one past the last, at 386 + 25 * 16 = 786, the size of the whole set. Keys 0 and 57 have
    // size 0.
    const Case cases[] = {
        {1, 16, 0}, {20, 16, 304}, {21, 6, 320}, {31, 6, 380}, {32, 16, 386},
        {41, 16, 530}, {42, 16, 546}, {56, 16, 770}, {0, 0, 0}, {57, 0, 786},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(key_definition_size(c.key), c.size) << c.key;
        if (c.key >= 1) {
            EXPECT_EQ(key_definition_offset(c.key), c.offset) << c.key;
        }
    }
    uint8_t entry[16] = {};
    EXPECT_FALSE(dos_read_key_definition(0, entry));
    EXPECT_FALSE(dos_write_key_definition(57, entry));
}

TEST_F(KeyboardTest, SaveAndLoadKeySetRoundTrip) {
    // Guard bytes after the set catch a copy that runs past its 786 bytes.
    uint8_t pattern[FUNCTION_KEY_SET_SIZE + 16];
    // Values run from 1 to 251, so no byte is zero and no entry seems to end early. The period of
    // 251 is a multiple of neither entry size, so an entry copied to the wrong place shows up.
    for (size_t i = 0; i < sizeof pattern; ++i)
        pattern[i] = uint8_t(i % 251 + 1);
    load_key_set(pattern);

    uint8_t saved[FUNCTION_KEY_SET_SIZE + 16];
    std::memset(saved, 0xEE, sizeof saved);
    save_key_set(saved);
    EXPECT_EQ(std::memcmp(saved, pattern, FUNCTION_KEY_SET_SIZE), 0);
    for (size_t i = FUNCTION_KEY_SET_SIZE; i < sizeof saved; ++i)
        EXPECT_EQ(saved[i], 0xEE) << i;

    // Each entry went to its own key.
    uint8_t entry[16];
    ASSERT_TRUE(dos_read_key_definition(21, entry));
    EXPECT_EQ(std::memcmp(entry, pattern + 320, 6), 0);
    ASSERT_TRUE(dos_read_key_definition(56, entry));
    EXPECT_EQ(std::memcmp(entry, pattern + 770, 16), 0);
}

TEST_F(KeyboardTest, UserSetSurvivesProgramSet) {
    // The user's definitions have to be saved before the program set is loaded over them; the
    // second load then brings back the start-up sequence for the up key.
    save_key_set(user_key_set);
    build_program_key_set();
    load_key_set(program_key_set);
    keyboard_tap(SCAN_UP, 0);
    EXPECT_EQ(read_all_chars(), "\x05");
    load_key_set(user_key_set);
    keyboard_tap(SCAN_UP, 0);
    EXPECT_EQ(read_all_chars(), "\x1b[A");
}

TEST_F(KeyboardTest, CtrlKeyMode) {
    struct Case {
        int mode;
        uint8_t scan;
        int key_number;
    };
    // Mode 1 gives CTRL its own entries, 42-51 for f1-f10 and 52-56 for vf1-vf5. Mode 0 falls back
    // to the unshifted entries, 1-10 and 32-36.
    const Case cases[] = {
        {1, SCAN_F1, 42}, {0, SCAN_F1, 1}, {1, SCAN_F10, 51}, {0, SCAN_F10, 10},
        {1, SCAN_VF1, 52}, {0, SCAN_VF1, 32}, {1, SCAN_VF5, 56}, {0, SCAN_VF5, 36},
    };
    for (const Case& c : cases) {
        set_ctrl_key_mode(c.mode);
        EXPECT_EQ(ctrl_key_mode(), c.mode);
        EXPECT_EQ(key_number_for(c.scan, SHIFT_BIT_CTRL), c.key_number)
            << "mode " << c.mode << " scan 0x" << std::hex << int(c.scan);
    }
    // Mode 0: CTRL+f1 sends what f1 sends.
    set_ctrl_key_mode(0);
    keyboard_tap(SCAN_F1, SHIFT_BIT_CTRL);
    EXPECT_EQ(read_all_chars(), "\x1bOP");
}

TEST_F(KeyboardTest, BreakModeTakingAndGivingBack) {
    // One test: the saved-vector flag is set once per process.
    constexpr uint32_t USER_VECTOR = 0x12345678;
    set_stop_vector(0x1234, 0x5678);
    ASSERT_EQ(get_break_state(), 1);

    // Giving back before any taking changes nothing.
    set_break_mode(0, 1);
    EXPECT_EQ(stop_vector(), USER_VECTOR);
    EXPECT_EQ(get_break_state(), 1);

    // Taking twice: Ctrl-C off, STOP silenced.
    set_break_mode(1, 0);
    EXPECT_EQ(get_break_state(), 0);
    EXPECT_TRUE(stop_key_ignored());
    // The vector now holds the silencing handler. If this second call saved it again, the user's
    // address would be lost.
    set_break_mode(1, 0);
    EXPECT_TRUE(stop_key_ignored());

    // ROLL DOWN reaches the program as a character.
    build_program_key_set();
    load_key_set(program_key_set);
    // The program set gives this key 0x03, the code of Ctrl-C, so the test taps it while the break
    // state is 0.
    keyboard_tap(SCAN_ROLL_DOWN, 0);
    EXPECT_EQ(read_all_chars(), "\x03");

    // One giving back restores the user's vector, not the do-nothing handler.
    set_break_mode(1, 1);
    EXPECT_EQ(stop_vector(), USER_VECTOR);
    EXPECT_FALSE(stop_key_ignored());
    EXPECT_EQ(get_break_state(), 1);

    // The copy is never taken again: a vector changed in between is not kept.
    set_stop_vector(0x9999, 0x8888);
    set_break_mode(0, 0);
    EXPECT_TRUE(stop_key_ignored());
    set_break_mode(0, 1);
    EXPECT_EQ(stop_vector(), USER_VECTOR);
    // This giving back passed 0 as its first argument and ends with break state 0, while the
    // earlier one passed 1 and ended with 1. The vector is restored in both cases.
    EXPECT_EQ(get_break_state(), 0);
}

TEST_F(KeyboardTest, FlushKeyboardEmptiesBuffer) {
    keyboard_tap(SCAN_UP, 0);   // types three characters with the start-up set
    int bank = 0;
    // Taking one of the three characters leaves two in the buffer, so the flush has something to
    // remove.
    EXPECT_EQ(read_key_char(bank), 0x1B);
    flush_keyboard();
    EXPECT_EQ(typeahead_count(), 0u);
    EXPECT_EQ(read_key_char(bank), 0);
}

TEST_F(KeyboardTest, PauseFramesFlushesAndWaits) {
    struct Case {
        int count;
        size_t left;
    };
    // A count of 0 returns without flushing, so both characters stay; with any of the larger
    // counts the buffer ends up empty.
    const Case cases[] = {{0, 2}, {1, 0}, {4, 0}};
    for (const Case& c : cases) {
        // The case with count 0 leaves two characters behind, which would spoil the next case's
        // count.
        typeahead_flush();
        typeahead_push('a');
        typeahead_push('b');
        const uint64_t start = retrace_count();
        pause_frames(c.count);
        // The virtual clock makes an exact comparison possible: the retrace count must grow by the
        // number of frames asked for and no more.
        EXPECT_EQ(retrace_count(), start + uint64_t(c.count)) << c.count;
        EXPECT_EQ(typeahead_count(), c.left) << c.count;
    }
}

}  // namespace
