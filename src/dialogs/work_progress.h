// One long item of work (a file copied, verified, appended, converted or split) as the user
// sees it: the screen kept shown and the keyboard looked at while it runs, so that ESC or STOP
// can stop it, and once it has run for about half a second its progress figure after the text
// of the message line ("37%  2.2G/6.0G", the percent alone where the line has no room for
// more), redrawn a few times a second. The figure stays until the line is cleared.
#pragma once

#include "dialogs/messages.h"
#include "platform/pc98/retrace.h"

#include <cstddef>
#include <cstdint>

// Bytes of an item done, and in all (0: not known).
struct WorkAmount {
    uint64_t done = 0;
    uint64_t total = 0;
};

constexpr size_t WORK_FIGURE_SIZE = 24;
// Retraces an item runs before its figure shows, and at least between two figures.
constexpr uint64_t FIGURE_DELAY_RETRACES = 28;
constexpr uint64_t FIGURE_INTERVAL_RETRACES = 14;

// "37%  2.2G/6.0G": the percent done and both amounts (K, M, G ... of 1024, one decimal below
// 10, cut, never rounded up); the amount done alone when the total is not known or passed.
void format_work_figure(WorkAmount amount, char (&figure)[WORK_FIGURE_SIZE]);

class ItemProgress {
public:
    // The item begins now.
    ItemProgress();

    // Between two pieces of the item's work: true when ESC or STOP asks it to stop. Costs a
    // look at the clock; once a retrace has begun since the last look it looks at the keyboard
    // (which shows the screen), and when the figure is due it draws the figure of `amount()`.
    template <typename Amount>
    bool stop_asked(Amount&& amount) {
        const uint64_t now = retrace_count();
        if (now == last_look_)
            return false;
        last_look_ = now;
        if (figure_due(now)) {
            last_figure_ = now;
            show_figure(amount());
        }
        return break_key_pressed();
    }

private:
    bool figure_due(uint64_t now) const;
    void show_figure(WorkAmount amount);
    bool figure_still_shown() const;

    uint64_t began_;
    uint64_t last_look_;
    uint64_t last_figure_ = 0;
    bool figure_drawn_ = false;
    int figure_column_ = 0;
    char figure_[WORK_FIGURE_SIZE] = "";   // as drawn, cut to the line
};
