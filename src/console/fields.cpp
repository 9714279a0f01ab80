// Number, date and time fields and the name helpers.
#include "console/fields.h"

#include "console/console_layer_state.h"
#include "platform/dos/clock.h"
#include "platform/pc98/memory.h"

namespace {

// Digits of the widest value, 2^64 - 1.
constexpr int NUMBER_DIGITS = 20;

// The value's digits right-aligned in `digits`, the places before them as spaces (the units
// digit always shows). Returns the number of significant digits.
int convert_decimal(uint64_t value, char (&digits)[NUMBER_DIGITS]) {
    int count = 0;
    for (int i = NUMBER_DIGITS - 1; i >= 0; --i) {
        if (count > 0 && value == 0) {
            digits[i] = ' ';
            continue;
        }
        digits[i] = char('0' + value % 10);
        value /= 10;
        ++count;
    }
    return count;
}

int clamp_width(int width) {
    if (width < 0)
        return 0;
    return width > FIELD_WIDTH_MAX ? FIELD_WIDTH_MAX : width;
}

// Characters of the comma form of a number of `count` digits.
int comma_form_length(int count) { return count + (count - 1) / 3; }

// The comma form of the digits, right-aligned in `width` cells of `out` filled with spaces.
void put_comma_form(const char (&digits)[NUMBER_DIGITS], int count, int width, char* out) {
    for (int i = 0; i < width; ++i)
        out[i] = ' ';
    int cell = width - 1;
    int written = 0;
    for (int i = NUMBER_DIGITS - 1; i >= NUMBER_DIGITS - count && cell >= 0; --i) {
        out[cell--] = digits[i];
        ++written;
        if (written % 3 == 0 && i > NUMBER_DIGITS - count && cell >= 0)
            out[cell--] = ',';
    }
}

// Width characters of the number: the comma form when it fits, otherwise the plain digits
// (the last width characters of the space-padded digits, so a number wider than the field
// loses its leading digits). True when every digit shows.
bool format_number(uint64_t value, int width, char* out) {
    char digits[NUMBER_DIGITS];
    const int count = convert_decimal(value, digits);
    if (comma_form_length(count) <= width) {
        put_comma_form(digits, count, width, out);
        return true;
    }
    for (int i = 0; i < width; ++i)
        out[i] = digits[NUMBER_DIGITS - width + i];
    return count <= width;
}

// The units a scaled figure is counted in, each 1,024 times the one before.
constexpr char SCALE_UNITS[] = {'K', 'M', 'G', 'T', 'P', 'E'};

// The value in `width` cells with the first unit whose comma form fits there: right-aligned,
// the unit in the last cell. False when none fits, which happens only below a width of 3.
bool format_with_unit(uint64_t value, int width, char* out) {
    uint64_t scaled = value;
    for (const char unit : SCALE_UNITS) {
        scaled /= 1024;
        char digits[NUMBER_DIGITS];
        const int count = convert_decimal(scaled, digits);
        if (comma_form_length(count) + 1 > width)
            continue;
        put_comma_form(digits, count, width - 1, out);
        out[width - 1] = unit;
        return true;
    }
    return false;
}

char* two_digits(char* out, int value, bool blank_zero_tens) {
    const int tens = value / 10 % 10;
    out[0] = tens == 0 && blank_zero_tens ? ' ' : char('0' + tens);
    out[1] = char('0' + value % 10);
    return out + 2;
}

void format_three(char* buffer, int first, int second, int third, char separator, bool blank_first) {
    char* p = two_digits(buffer, first, blank_first);
    *p++ = separator;
    p = two_digits(p, second, false);
    *p++ = separator;
    p = two_digits(p, third, false);
    *p = 0;
}

void format_ymd(char* buffer, int year, int month, int day) {
    format_three(buffer, year % 100, month, day, '-', false);
}

void format_hms(char* buffer, int hour, int minute, int second) {
    format_three(buffer, hour, minute, second, ':', true);
}

uint8_t& last_clock_hour = console_layer_state.last_clock_hour;
uint8_t& last_clock_minute = console_layer_state.last_clock_minute;
uint8_t& last_clock_second = console_layer_state.last_clock_second;

}  // namespace

void put_number(uint32_t value, int width, int column, int row, ColourNumber colour) {
    width = clamp_width(width);
    if (width == 0)
        return;
    char field[FIELD_WIDTH_MAX + 1];
    format_number(value, width, field);
    field[width] = 0;
    put_field(column, row, colour, field, width);
}

char* format_scaled_number(uint64_t value, int width, char* buffer) {
    width = clamp_width(width);
    if (!format_number(value, width, buffer) && !format_with_unit(value, width, buffer))
        format_number(value, width, buffer);
    buffer[width] = 0;
    return buffer;
}

void put_scaled_number(uint64_t value, int width, int column, int row, ColourNumber colour) {
    width = clamp_width(width);
    if (width == 0)
        return;
    char field[FIELD_WIDTH_MAX + 1];
    put_field(column, row, colour, format_scaled_number(value, width, field), width);
}

void put_signed(int16_t value, int width, int column, int row, ColourNumber colour) {
    width = clamp_width(width);
    if (width == 0 || (value < 0 && width == 1))
        return;
    char field[FIELD_WIDTH_MAX + 1];
    if (value >= 0) {
        format_number(uint32_t(value), width, field);
    } else {
        field[0] = ' ';
        format_number(uint32_t(-int32_t(value)), width - 1, field + 1);
        int first = 1;
        while (field[first] == ' ')
            ++first;
        field[first - 1] = '-';
    }
    field[width] = 0;
    put_field(column, row, colour, field, width);
}

char* format_signed(int16_t value, char* buffer, int width) {
    width = clamp_width(width);
    for (int i = 0; i < width; ++i)
        buffer[i] = ' ';
    buffer[width] = 0;
    const uint32_t magnitude = value < 0 ? uint32_t(-int32_t(value)) : uint32_t(value);
    char digits[NUMBER_DIGITS];
    const int count = convert_decimal(magnitude, digits);
    int cell = width - 1;
    for (int i = NUMBER_DIGITS - 1; i >= NUMBER_DIGITS - count && cell >= 0; --i)
        buffer[cell--] = digits[i];
    if (value < 0 && cell >= 0)
        buffer[cell] = '-';
    return buffer;
}

char* format_date(uint16_t date, char* buffer) {
    format_ymd(buffer, 1980 + (date >> 9), date >> 5 & 0x0F, date & 0x1F);
    return buffer;
}

char* format_time(uint16_t time, char* buffer) {
    format_hms(buffer, time >> 11, time >> 5 & 0x3F, (time & 0x1F) * 2);
    return buffer;
}

void put_date(uint16_t date, int column, int row, ColourNumber colour) {
    char text[DATE_TEXT_SIZE];
    put_field(column, row, colour, format_date(date, text), DATE_TEXT_SIZE - 1);
}

void put_time(uint16_t time, int cells, int column, int row, ColourNumber colour) {
    if (cells > TIME_TEXT_SIZE - 1)
        cells = TIME_TEXT_SIZE - 1;
    char text[TIME_TEXT_SIZE];
    put_field(column, row, colour, format_time(time, text), cells);
}

void put_clock(int date_column, int date_row, int time_column, int time_row, ColourNumber colour) {
    const DosTime now = dos_get_time();
    if (now.hour == last_clock_hour && now.minute == last_clock_minute && now.second == last_clock_second)
        return;
    last_clock_hour = now.hour;
    last_clock_minute = now.minute;
    last_clock_second = now.second;
    const DosDate today = dos_get_date();

    char field[CLOCK_FIELD_CELLS + 1];
    field[0] = ' ';
    format_ymd(field + 1, today.year, today.month, today.day);
    field[CLOCK_FIELD_CELLS - 1] = ' ';
    field[CLOCK_FIELD_CELLS] = 0;
    put_field(date_column, date_row, colour, field, CLOCK_FIELD_CELLS);
    format_hms(field + 1, now.hour, now.minute, now.second);
    field[CLOCK_FIELD_CELLS - 1] = ' ';
    put_field(time_column, time_row, colour, field, CLOCK_FIELD_CELLS);
}

void upcase_ascii(char* text) {
    for (char* p = text; *p != 0; ++p) {
        if (is_kanji_lead_byte(uint8_t(*p))) {
            if (p[1] == 0)
                break;
            ++p;
        } else if (*p >= 'a' && *p <= 'z') {
            *p = char(*p - 'a' + 'A');
        }
    }
}

int wildcard_match(const char* pattern, const char* name) {
    for (;; ++pattern, ++name) {
        if (*pattern == '*')
            return 1;
        if (*pattern == 0)
            return *name == 0 ? 1 : 0;
        if (*pattern == '?') {
            if (*name == 0)
                return 0;
        } else if (*pattern != *name) {
            return 0;
        }
    }
}

void number_extension(char* path, int n, size_t path_size) {
    if (path_size == 0)
        return;
    if (n < 0)
        n = 0;
    const size_t last = path_size - 1;   // the place of the NUL at the latest
    size_t end = 0;
    size_t dot = 0;
    bool has_dot = false;
    while (end < last && path[end] != 0) {
        if (path[end] == '\\')
            has_dot = false;
        else if (path[end] == '.') {
            dot = end;
            has_dot = true;
        }
        end += char_length(path + end);
    }
    if (end > last)
        end = last;   // a double-byte character reaching the buffer's end
    size_t at = has_dot ? dot : end;
    char extension[4] = {'.', '0', 0, 0};
    two_digits(extension + 2, n, false);
    for (char c : extension) {
        if (at >= last)
            break;
        path[at++] = c;
    }
    path[at] = 0;
}

uint16_t peek_word(uint16_t segment, uint16_t offset) {
    return mem_read_word(segment, offset);
}
