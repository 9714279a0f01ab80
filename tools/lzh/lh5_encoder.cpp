// A block: the number of codes (16 bits), the code lengths of the length codes (T table),
// the code lengths of the literal/length codes (C table) coded with the T table, the code
// lengths of the position codes (P table), then the codes, most significant bit first. A
// table of one symbol is sent as a zero count and the symbol; its code then has no bits.
#include "lh5_encoder.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <utility>

namespace {

constexpr int NC = 256 + Lh5Encoder::MAX_MATCH - Lh5Encoder::MIN_MATCH + 1;  // literal/length codes
constexpr int NP = 14;   // position codes: the bit length of the distance less one, 0-13
constexpr int NT = 19;   // C-table length codes: 3 kinds of zero run, then lengths 1-16
constexpr int CBIT = 9;
constexpr int PBIT = 4;
constexpr int TBIT = 5;
constexpr int MAX_CODE_LENGTH = 16;
constexpr int MAX_DISTANCE = Lh5Encoder::WINDOW - 1;
constexpr int BUFFER_SIZE = 3 * Lh5Encoder::WINDOW + Lh5Encoder::MAX_MATCH + 1;
constexpr int HASH_BITS = 15;
constexpr int MAX_CHAIN = 256;
constexpr int LAZY_BELOW = 64;     // a shorter match is tried one byte later too
constexpr size_t BLOCK_CODES = 16384;
constexpr size_t OUT_CHUNK = 65536;

int hash_of(const uint8_t* p) {
    return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & ((1 << HASH_BITS) - 1);
}

int bit_length(unsigned value) {
    int bits = 0;
    for (; value != 0; value >>= 1)
        ++bits;
    return bits;
}

// Huffman code lengths of at most MAX_CODE_LENGTH bits for `freq`; ties go to the lower
// symbol, so the lengths depend on the frequencies alone. Unused symbols get length 0; a
// lone used symbol gets 0 too (it is sent as the table's only symbol).
std::vector<uint8_t> code_lengths(std::vector<uint32_t> freq) {
    const int n = int(freq.size());
    std::vector<uint8_t> lengths(freq.size(), 0);
    for (;;) {
        using Node = std::pair<uint64_t, int>;
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        std::vector<int> parent(2 * freq.size(), -1);
        for (int i = 0; i < n; ++i)
            if (freq[i] != 0)
                queue.push({freq[i], i});
        if (queue.size() < 2)
            return lengths;
        int next = n;
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[a.second] = parent[b.second] = next;
            queue.push({a.first + b.first, next++});
        }
        int longest = 0;
        for (int i = 0; i < n; ++i) {
            if (freq[i] == 0)
                continue;
            int depth = 0;
            for (int node = i; parent[node] >= 0; node = parent[node])
                ++depth;
            lengths[i] = uint8_t(std::min(depth, 255));
            longest = std::max(longest, depth);
        }
        if (longest <= MAX_CODE_LENGTH)
            return lengths;
        for (uint32_t& f : freq)
            if (f != 0)
                f = (f >> 1) | 1;
    }
}

// Canonical codes: shorter codes first, within a length in symbol order (as the decoders
// build their tables).
std::vector<uint16_t> canonical_codes(const std::vector<uint8_t>& lengths) {
    int count[MAX_CODE_LENGTH + 2] = {};
    for (uint8_t length : lengths)
        ++count[length];
    uint32_t next[MAX_CODE_LENGTH + 2] = {};
    for (int length = 1; length <= MAX_CODE_LENGTH; ++length)
        next[length + 1] = (next[length] + uint32_t(count[length])) << 1;
    std::vector<uint16_t> codes(lengths.size(), 0);
    for (size_t i = 0; i < lengths.size(); ++i)
        if (lengths[i] != 0)
            codes[i] = uint16_t(next[lengths[i]]++);
    return codes;
}

int used_symbols(const std::vector<uint32_t>& freq, int& last) {
    int used = 0;
    last = 0;
    for (size_t i = 0; i < freq.size(); ++i)
        if (freq[i] != 0) {
            ++used;
            last = int(i);
        }
    return used;
}

}  // namespace

Lh5Encoder::Lh5Encoder(ByteSink& sink)
    : sink_(sink), buffer_(BUFFER_SIZE), head_(size_t(1) << HASH_BITS, -1), previous_(WINDOW, -1) {
    block_.reserve(BLOCK_CODES);
}

void Lh5Encoder::write(const uint8_t* data, size_t size) {
    while (size != 0) {
        const size_t room = std::min(size, size_t(BUFFER_SIZE - end_));
        std::memcpy(buffer_.data() + end_, data, room);
        end_ += int(room);
        data += room;
        size -= room;
        encode(false);
    }
}

void Lh5Encoder::finish() {
    encode(true);
    if (!block_.empty())
        send_block();
    // ZOO's end: a block of no codes. An LZH member ends where its size is reached, and gets
    // the zero bits all the same: a decoder may look a longest code (16 bits) ahead of the
    // last one (unar's does, and fails the member without them).
    put_bits(16, 0);
    if (bit_count_ != 0)
        put_bits(8 - bit_count_, 0);
    flush_bytes();
}

// Codes the buffered bytes, all of them or as far as a whole look-ahead stays behind.
void Lh5Encoder::encode(bool to_the_end) {
    const int keep = to_the_end ? 0 : MAX_MATCH + 1;
    while (end_ - position_ > keep) {
        if (position_ >= 2 * WINDOW)
            slide();
        Match match = has_pending_ ? pending_ : find_match(position_);
        has_pending_ = false;
        insert_through(position_ + 1);
        if (match.length >= MIN_MATCH && match.length < LAZY_BELOW && position_ + 1 < end_) {
            const Match later = find_match(position_ + 1);
            if (later.length > match.length) {
                emit({buffer_[size_t(position_)], 0});
                ++position_;
                pending_ = later;
                has_pending_ = true;
                continue;
            }
        }
        if (match.length >= MIN_MATCH) {
            emit({uint16_t(256 + match.length - MIN_MATCH), uint16_t(match.distance - 1)});
            position_ += match.length;
            insert_through(position_);
        } else {
            emit({buffer_[size_t(position_)], 0});
            ++position_;
        }
    }
}

// The longest match for the bytes at `at` among the positions before it, the nearest of
// equal ones.
Lh5Encoder::Match Lh5Encoder::find_match(int at) const {
    Match best;
    const int limit = std::min(MAX_MATCH, end_ - at);
    if (limit < MIN_MATCH)
        return best;
    const uint8_t* here = buffer_.data() + at;
    int candidate = head_[size_t(hash_of(here))];
    for (int chain = 0; candidate >= 0 && chain < MAX_CHAIN; ++chain) {
        if (candidate < at) {
            if (at - candidate > MAX_DISTANCE)
                break;
            const uint8_t* there = buffer_.data() + candidate;
            if (there[best.length] == here[best.length] || best.length == 0) {
                int length = 0;
                while (length < limit && there[length] == here[length])
                    ++length;
                if (length > best.length) {
                    best = {length, at - candidate};
                    if (length == limit)
                        break;
                }
            }
        }
        const int before = previous_[size_t(candidate % WINDOW)];
        if (before >= candidate)
            break;
        candidate = before;
    }
    if (best.length < MIN_MATCH)
        best = {};
    return best;
}

void Lh5Encoder::insert_through(int end) {
    for (; inserted_ < end; ++inserted_) {
        if (inserted_ + MIN_MATCH > end_)
            continue;
        const int hash = hash_of(buffer_.data() + inserted_);
        previous_[size_t(inserted_ % WINDOW)] = head_[size_t(hash)];
        head_[size_t(hash)] = inserted_;
    }
}

// Drops the oldest WINDOW bytes; positions move down by a whole window, so their slots in
// `previous_` stay where they are.
void Lh5Encoder::slide() {
    std::memmove(buffer_.data(), buffer_.data() + WINDOW, size_t(end_ - WINDOW));
    position_ -= WINDOW;
    end_ -= WINDOW;
    inserted_ -= WINDOW;
    for (int32_t& p : head_)
        p = p >= WINDOW ? p - WINDOW : -1;
    for (int32_t& p : previous_)
        p = p >= WINDOW ? p - WINDOW : -1;
}

void Lh5Encoder::emit(Token token) {
    block_.push_back(token);
    if (block_.size() == BLOCK_CODES)
        send_block();
}

void Lh5Encoder::send_block() {
    std::vector<uint32_t> c_freq(NC, 0), p_freq(NP, 0);
    for (const Token& t : block_) {
        ++c_freq[t.code];
        if (t.code >= 256)
            ++p_freq[size_t(bit_length(t.position))];
    }
    const std::vector<uint8_t> c_len = code_lengths(c_freq);
    const std::vector<uint16_t> c_code = canonical_codes(c_len);
    const std::vector<uint8_t> p_len = code_lengths(p_freq);
    const std::vector<uint16_t> p_code = canonical_codes(p_len);
    put_bits(16, uint32_t(block_.size()));
    put_c_table(c_freq, c_len);
    put_short_table(p_freq, p_len, PBIT, false);
    for (const Token& t : block_) {
        put_bits(c_len[t.code], c_code[t.code]);
        if (t.code < 256)
            continue;
        const int bits = bit_length(t.position);
        put_bits(p_len[size_t(bits)], p_code[size_t(bits)]);
        if (bits > 1)
            put_bits(bits - 1, t.position & ((1u << (bits - 1)) - 1));
    }
    block_.clear();
}

// The C table: its lengths as T symbols (0 one zero, 1 a run of 3-18 zeros and 4 bits, 2 a
// run of 20 or more and 9 bits, 3-18 the lengths 1-16; runs of 1, 2 and 19 go as shorter
// ones), after the T table that codes them.
void Lh5Encoder::put_c_table(const std::vector<uint32_t>& c_freq, const std::vector<uint8_t>& c_len) {
    int c_only = 0;
    if (used_symbols(c_freq, c_only) < 2) {
        put_bits(TBIT, 0);
        put_bits(TBIT, 0);
        put_bits(CBIT, 0);
        put_bits(CBIT, uint32_t(c_only));
        return;
    }
    int n = NC;
    while (n > 0 && c_len[size_t(n - 1)] == 0)
        --n;
    std::vector<std::pair<int, int>> t_symbols;   // symbol, the value of its extra bits
    for (int i = 0; i < n;) {
        if (c_len[size_t(i)] != 0) {
            t_symbols.push_back({c_len[size_t(i)] + 2, 0});
            ++i;
            continue;
        }
        int run = 0;
        for (; i < n && c_len[size_t(i)] == 0; ++i)
            ++run;
        if (run <= 2) {
            t_symbols.insert(t_symbols.end(), size_t(run), {0, 0});
        } else if (run <= 18) {
            t_symbols.push_back({1, run - 3});
        } else if (run == 19) {
            t_symbols.push_back({0, 0});
            t_symbols.push_back({1, 15});
        } else {
            t_symbols.push_back({2, run - 20});
        }
    }
    std::vector<uint32_t> t_freq(NT, 0);
    for (const auto& [symbol, extra] : t_symbols)
        ++t_freq[size_t(symbol)];
    const std::vector<uint8_t> t_len = code_lengths(t_freq);
    const std::vector<uint16_t> t_code = canonical_codes(t_len);
    put_short_table(t_freq, t_len, TBIT, true);
    put_bits(CBIT, uint32_t(n));
    for (const auto& [symbol, extra] : t_symbols) {
        put_bits(t_len[size_t(symbol)], t_code[size_t(symbol)]);
        if (symbol == 1)
            put_bits(4, uint32_t(extra));
        else if (symbol == 2)
            put_bits(CBIT, uint32_t(extra));
    }
}

// The T or P table: the count of lengths, then each in 3 bits (7 or more: 111, a 1 for each
// above 7, a 0); in the T table 2 bits after the third length count the zeros that follow
// it (up to three). A table of one symbol: a zero count and the symbol.
void Lh5Encoder::put_short_table(const std::vector<uint32_t>& freq, const std::vector<uint8_t>& lengths,
                                 int count_bits, bool zeros_after_third) {
    int only = 0;
    if (used_symbols(freq, only) < 2) {
        put_bits(count_bits, 0);
        put_bits(count_bits, uint32_t(only));
        return;
    }
    int n = int(lengths.size());
    while (n > 0 && lengths[size_t(n - 1)] == 0)
        --n;
    put_bits(count_bits, uint32_t(n));
    for (int i = 0; i < n;) {
        const int length = lengths[size_t(i++)];
        if (length <= 6)
            put_bits(3, uint32_t(length));
        else
            put_bits(length - 3, (1u << (length - 3)) - 2);
        if (zeros_after_third && i == 3) {
            int zeros = 0;
            for (; i < 6 && lengths[size_t(i)] == 0; ++i)
                ++zeros;
            put_bits(2, uint32_t(zeros));
        }
    }
}

void Lh5Encoder::put_bits(int count, uint32_t value) {
    if (count == 0)
        return;
    bit_buffer_ = (bit_buffer_ << count) | (value & ((1u << count) - 1));
    bit_count_ += count;
    while (bit_count_ >= 8) {
        bit_count_ -= 8;
        out_.push_back(uint8_t(bit_buffer_ >> bit_count_));
    }
    if (out_.size() >= OUT_CHUNK)
        flush_bytes();
}

void Lh5Encoder::flush_bytes() {
    if (!out_.empty())
        sink_.put(out_.data(), out_.size());
    out_.clear();
}
