// The -lh5- method of LZH archives: LZSS over an 8 KiB window, matches of 3 to 256 bytes,
// coded in blocks of static Huffman tables. Deterministic: the same bytes give the same
// packed bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where an encoder's packed bytes go.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void put(const uint8_t* data, size_t size) = 0;
};

class Lh5Encoder {
public:
    explicit Lh5Encoder(ByteSink& sink);
    // The next bytes of the data, in any pieces.
    void write(const uint8_t* data, size_t size);
    // The last block, then 16 zero bits (for ZOO a block of no codes, which ends its data),
    // padded with zero bits to a whole byte.
    void finish();

    static constexpr int WINDOW = 8192;
    static constexpr int MIN_MATCH = 3;
    static constexpr int MAX_MATCH = 256;

private:
    // A literal byte (code < 256) or a match: code 256 + length - 3, and `position` the
    // distance less one.
    struct Token {
        uint16_t code;
        uint16_t position;
    };
    struct Match {
        int length = 0;
        int distance = 0;
    };

    void encode(bool to_the_end);
    Match find_match(int at) const;
    void insert_through(int end);
    void slide();
    void emit(Token token);
    void send_block();
    void put_c_table(const std::vector<uint32_t>& c_freq, const std::vector<uint8_t>& c_len);
    void put_short_table(const std::vector<uint32_t>& freq, const std::vector<uint8_t>& lengths, int count_bits,
                         bool zeros_after_third);
    void put_bits(int count, uint32_t value);
    void flush_bytes();

    ByteSink& sink_;
    std::vector<uint8_t> buffer_;   // the window behind `position_`, then the look-ahead
    int position_ = 0;              // the next byte to code
    int end_ = 0;                   // the end of the data in the buffer
    int inserted_ = 0;              // positions below this are in the hash chains
    std::vector<int32_t> head_;     // per hash: the last position with it, or -1
    std::vector<int32_t> previous_; // per position (modulo WINDOW): the one before with its hash
    Match pending_;                 // a match found for `position_` by the lazy look one ahead
    bool has_pending_ = false;
    std::vector<Token> block_;
    std::vector<uint8_t> out_;
    uint64_t bit_buffer_ = 0;
    int bit_count_ = 0;
};
