// A frontend for unit tests that types each queued key only once the screen shows the key's
// gate text, so that keys meant for a question are not read by the polls before it.
#pragma once

#include "platform/frontend.h"
#include "platform/screen.h"
#include "support/key_feeder.h"

#include <deque>
#include <string>
#include <vector>

struct GatedKey {
    std::string gate;   // text that must be on the screen; empty: typed at the next poll
    Key key;
};

class GatedFeeder : public Frontend {
public:
    std::deque<GatedKey> keys;
    std::vector<ScreenSnapshot> seen;   // the screen at each key delivered
    int bells = 0;

    // Queues `keys` behind the gate: the first waits for `gate`, the rest follow it.
    void add(const std::string& gate, const std::vector<Key>& keys_after);
    // The characters of `text` behind the gate, then RETURN.
    void answer(const std::string& gate, const std::string& text);

    void poll_keyboard() override;
    void idle() override;
    void bell() override { ++bells; }

private:
    int idle_without_keys = 0;
};

// 1 when `text` stands on one of the snapshot's rows.
bool screen_shows(const ScreenSnapshot& s, const std::string& text);
