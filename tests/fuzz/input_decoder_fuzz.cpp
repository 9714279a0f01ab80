// Fuzzes the terminal input decoder: any bytes from the terminal, fed in chunks at any times,
// give events or nothing, never a read outside the bytes and never a decoder that waits for
// ever. Byte 0 picks the Linux console mode; each later chunk is a length byte, a time step
// byte, then that many bytes.
#include "platform/term/input_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    InputDecoder decoder;
    decoder.set_linux_console((data[0] & 1) != 0);
    double now = 0;
    size_t at = 1;
    while (at + 2 <= size) {
        size_t length = data[at];
        now += data[at + 1];
        at += 2;
        if (length > size - at)
            length = size - at;
        // An exact-size copy, so that reading one byte past the chunk is caught.
        const std::vector<uint8_t> chunk(data + at, data + at + length);
        decoder.feed(chunk.data(), chunk.size(), now);
        decoder.tick(now);
        decoder.take_events();
        at += length;
    }
    // Once the escape timeout has passed with no more bytes, nothing is left pending.
    now += 1000;
    decoder.tick(now);
    decoder.take_events();
    if (decoder.waiting())
        std::abort();
    return 0;
}
