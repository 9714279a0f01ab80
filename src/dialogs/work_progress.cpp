// The progress of one long item: its figure on the message line and the look at the keyboard
// between pieces of its work. Writes the message line only.
#include "dialogs/work_progress.h"

#include "config/config_block.h"
#include "console/screen_rows.h"
#include "console/text_screen.h"

#include <cstring>

namespace {

constexpr ColourNumber BLANK_COLOUR = 7;
constexpr int FIGURE_GAP = 2;   // blanks between the line's text and the figure
constexpr char UNIT_LETTERS[] = "KMGTPE";

// Appends the digits of `value` (below 1000) at `length` of `out`; the new length.
size_t append_digits(char* out, size_t length, unsigned value) {
    char digits[3];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 3);
    while (count > 0)
        out[length++] = digits[--count];
    return length;
}

// Appends `bytes` in the smallest unit of 1024 (K up) that keeps it below 1000 of them:
// "2.2G", "37M", "0.5K" (at most six characters); the new length.
size_t append_amount(char* out, size_t length, uint64_t bytes) {
    int unit = 0;
    uint64_t scale = 1024;
    while (bytes / scale >= 1000 && UNIT_LETTERS[unit + 1] != '\0') {
        scale *= 1024;
        ++unit;
    }
    const uint64_t whole = bytes / scale;
    length = append_digits(out, length, unsigned(whole));
    if (whole < 10) {
        out[length++] = '.';
        out[length++] = char('0' + (bytes % scale) * 10 / scale);
    }
    out[length++] = UNIT_LETTERS[unit];
    return length;
}

// Of a total above 0 and not below what is done; never rounded up.
unsigned percent_of(WorkAmount amount) {
    __extension__ using Wide = unsigned __int128;   // 100 times any 64-bit amount
    return unsigned(Wide(amount.done) * 100 / amount.total);
}

bool is_blank(uint16_t code) { return code == ' ' || code == 0; }

}  // namespace

void format_work_figure(WorkAmount amount, char (&figure)[WORK_FIGURE_SIZE]) {
    size_t length = 0;
    if (amount.total == 0 || amount.done > amount.total) {
        length = append_amount(figure, length, amount.done);
    } else {
        length = append_digits(figure, length, percent_of(amount));
        constexpr char PERCENT_GAP[] = "%  ";
        std::memcpy(figure + length, PERCENT_GAP, sizeof PERCENT_GAP - 1);
        length += sizeof PERCENT_GAP - 1;
        length = append_amount(figure, length, amount.done);
        figure[length++] = '/';
        length = append_amount(figure, length, amount.total);
    }
    figure[length] = '\0';
}

ItemProgress::ItemProgress() : began_(retrace_count()), last_look_(began_) {}

bool ItemProgress::figure_due(uint64_t now) const {
    return now - began_ >= FIGURE_DELAY_RETRACES && (!figure_drawn_ || now - last_figure_ >= FIGURE_INTERVAL_RETRACES);
}

bool ItemProgress::figure_still_shown() const {
    if (!figure_drawn_)
        return false;
    for (int i = 0; figure_[i] != '\0'; ++i)
        if (stored_code(figure_column_ + i, message_row) != uint8_t(figure_[i]))
            return false;
    return true;
}

void ItemProgress::show_figure(WorkAmount amount) {
    // The last figure goes first, where it still stands; the text before it is the line's own.
    if (figure_still_shown())
        put_blanks(figure_column_, message_row, int(std::strlen(figure_)), BLANK_COLOUR);
    figure_drawn_ = false;
    constexpr int line_end = STATUS_LINE_COLUMN + STATUS_LINE_CELLS;
    int text_end = line_end;
    while (text_end > STATUS_LINE_COLUMN && is_blank(stored_code(text_end - 1, message_row)))
        --text_end;
    const int column = text_end == STATUS_LINE_COLUMN ? text_end : text_end + FIGURE_GAP;
    if (column >= line_end)
        return;
    format_work_figure(amount, figure_);
    // Where the whole figure does not fit, the percent alone, or nothing.
    const size_t cells = size_t(line_end - column);
    if (std::strlen(figure_) > cells)
        figure_[std::strcspn(figure_, " ")] = '\0';
    if (std::strlen(figure_) > cells)
        return;
    put_text(column, message_row, config.color_progress, figure_);
    figure_column_ = column;
    figure_drawn_ = true;
}
