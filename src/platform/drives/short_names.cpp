// The 8.3 view of a host directory.
//
// Every host name is first spelled in Shift-JIS. A character counts only when it converts to
// CP932 and back to the same UTF-8 bytes and its CP932 form is a character of the system
// (ASCII, a half-width katakana, or a double-byte character with a lead byte of
// is_shift_jis_lead_byte); anything else (emoji, U+301C WAVE DASH, which comes back as
// U+FF5E, IBM extension kanji with lead bytes 0xFA-0xFC, invalid UTF-8 bytes) is
// unrepresentable.
//
// A fully representable name that is valid 8.3 shows upper-cased. The others get an alias:
//   - leading dots are dropped, so ".profile" is a name without an extension;
//   - the base is what comes before the last dot, without its dots and blanks, cut to 6
//     bytes (5 when the 6th is a lead byte); empty becomes "_";
//   - the extension is what comes after the last dot, without blanks, cut to 3 bytes;
//   - unrepresentable characters, control bytes and characters refused in 8.3 names
//     ("*+,/:;<=>?[\]| and the like) become '_', ASCII letters are upper-cased;
//   - "~N" is appended, N from 1 upwards, skipping names already taken; from N = 10 on the
//     base is cut further so that it and "~N" stay within 8 bytes.
// In a listing plain names are given out first, in sorted order, so a plain name is never taken
// by an alias; the aliases follow in sorted order. Names that come later fit in around the
// names already given, which never change.
#include "platform/drives/short_names.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/text_encoding.h"

namespace {

constexpr size_t MAX_BASE = 8;
constexpr size_t MAX_EXTENSION = 3;
constexpr size_t ALIAS_BASE = 6;
constexpr unsigned MAX_ALIAS_NUMBER = 9999999;   // "~9999999" alone fills the 8 bytes

bool is_trail_byte(uint8_t byte) {
    return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

bool is_half_width_katakana(uint8_t byte) {
    return byte >= 0xA1 && byte <= 0xDF;
}

// Bytes of the Shift-JIS character at `i`: 2 for a lead byte followed by a trail byte.
size_t char_length_at(const std::string& s, size_t i) {
    if (is_shift_jis_lead_byte(uint8_t(s[i])) && i + 1 < s.size() && is_trail_byte(uint8_t(s[i + 1])))
        return 2;
    return 1;
}

// A single byte MS-DOS does not take in a file name ('.' and ' ' are handled apart).
bool is_refused_byte(uint8_t byte) {
    if (byte < 0x20 || byte == 0x7F)
        return true;
    if (byte >= 0x80)
        return !is_half_width_katakana(byte);   // 0x80, 0xA0, 0xE0-0xFF alone are no character
    return std::strchr("\"*+,/:;<=>?[\\]|", byte) != nullptr;
}

std::string with_ascii_case(std::string s, bool upper) {
    for (size_t i = 0; i < s.size();) {
        const size_t length = char_length_at(s, i);
        if (length == 1) {
            char& c = s[i];
            if (upper && c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            else if (!upper && c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        }
        i += length;
    }
    return s;
}

// The longest head of `s` within `max` bytes that does not split a double-byte character.
std::string cut(const std::string& s, size_t max) {
    size_t end = 0;
    while (end < s.size()) {
        const size_t length = char_length_at(s, end);
        if (end + length > max)
            break;
        end += length;
    }
    return s.substr(0, end);
}

// Length of the well-formed UTF-8 sequence at `i`, or 0.
size_t utf8_length_at(const std::string& s, size_t i) {
    const uint8_t first = uint8_t(s[i]);
    size_t length;
    uint32_t code;
    if (first < 0x80)
        return 1;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        code = first & 0x1Fu;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        code = first & 0x0Fu;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        code = first & 0x07u;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const uint8_t next = uint8_t(s[i + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3Fu);
    }
    if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)))
        return 0;
    if (length == 4 && (code < 0x10000 || code > 0x10FFFF))
        return 0;
    return length;
}

// True when every byte of `shift_jis` belongs to a character the system knows.
bool is_system_text(const std::string& shift_jis) {
    for (size_t i = 0; i < shift_jis.size();) {
        const uint8_t byte = uint8_t(shift_jis[i]);
        const size_t length = char_length_at(shift_jis, i);
        if (length == 1 && byte >= 0x80 && !is_half_width_katakana(byte))
            return false;
        i += length;
    }
    return true;
}

bool round_trips(const std::string& utf8, std::string& shift_jis) {
    std::string back;
    return utf8_to_shift_jis(utf8, shift_jis) && is_system_text(shift_jis) &&
           shift_jis_to_utf8(shift_jis, back) && back == utf8;
}

struct Spelling {
    std::string shift_jis;   // unrepresentable characters as '_'
    bool exact;              // nothing was replaced
};

Spelling spelling_of(const std::string& host) {
    Spelling spelling{host, true};
    if (std::all_of(host.begin(), host.end(), [](char c) { return uint8_t(c) < 0x80; }))
        return spelling;   // ASCII is the same in CP932
    if (round_trips(host, spelling.shift_jis))
        return spelling;

    // One character at a time, so that one bad character costs only itself.
    spelling.shift_jis.clear();
    spelling.exact = false;
    for (size_t i = 0; i < host.size();) {
        const size_t length = utf8_length_at(host, i);
        if (length == 0) {
            spelling.shift_jis += '_';
            ++i;
            continue;
        }
        std::string converted;
        if (round_trips(host.substr(i, length), converted))
            spelling.shift_jis += converted;
        else
            spelling.shift_jis += '_';
        i += length;
    }
    return spelling;
}

// `s` with refused characters as '_', blanks dropped and, with `drop_dots`, dots dropped.
std::string alias_part(const std::string& s, bool drop_dots) {
    std::string part;
    for (size_t i = 0; i < s.size();) {
        const size_t length = char_length_at(s, i);
        const uint8_t byte = uint8_t(s[i]);
        if (length == 2)
            part.append(s, i, 2);
        else if (byte != ' ' && !(byte == '.' && drop_dots))
            part += is_refused_byte(byte) ? '_' : char(byte);
        i += length;
    }
    return part;
}

struct AliasParts {
    std::string base;        // at most 6 bytes, never empty
    std::string extension;   // at most 3 bytes, maybe empty
};

AliasParts alias_parts(const std::string& shift_jis) {
    // A '.' is never a trail byte, so a byte search finds the real dots.
    const size_t start = std::min(shift_jis.find_first_not_of('.'), shift_jis.size());
    const size_t dot = shift_jis.rfind('.');
    AliasParts parts;
    if (dot == std::string::npos || dot < start) {
        parts.base = alias_part(shift_jis.substr(start), true);
    } else {
        parts.base = alias_part(shift_jis.substr(start, dot - start), true);
        parts.extension = cut(with_ascii_case(alias_part(shift_jis.substr(dot + 1), false), true), MAX_EXTENSION);
    }
    parts.base = cut(with_ascii_case(parts.base, true), ALIAS_BASE);
    if (parts.base.empty())
        parts.base.assign(1, '_');
    return parts;
}

std::string alias_of(const AliasParts& parts, unsigned number) {
    std::string tail(1, '~');
    tail += std::to_string(number);
    std::string alias = cut(parts.base, MAX_BASE - tail.size());
    alias += tail;
    if (!parts.extension.empty()) {
        alias += '.';
        alias += parts.extension;
    }
    return alias;
}

bool is_dot_entry(const std::string& name) { return name.empty() || name == "." || name == ".."; }

// FNV-1a: the DOS names are short and already in capitals.
size_t hash_of(std::string_view dos) {
    uint64_t hash = 14695981039346656037ull;
    for (const char c : dos)
        hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    return size_t(hash ^ hash >> 32);
}

// The name a host name shows as when it needs no alias: its exact spelling, upper-cased, when
// that is a valid 8.3 name.
std::optional<std::string> plain_name_of(const Spelling& spelling) {
    if (!spelling.exact)
        return std::nullopt;
    std::string shown = with_ascii_case(spelling.shift_jis, true);
    if (!is_valid_short_name(shown))
        return std::nullopt;
    return shown;
}

}  // namespace

ShortNameTable::ShortNameTable(const std::vector<std::string>& host_names)
    : ShortNameTable(host_names, ShortNameTable()) {}

ShortNameTable::ShortNameTable(const std::vector<std::string>& host_names, const ShortNameTable& previous) {
    // Sorted by their first 8 bytes, kept beside each name, and only where these are the same
    // by the whole names: most comparisons touch no name.
    struct SortedName {
        uint64_t head;
        const std::string* name;
    };
    std::vector<SortedName> sorted;
    sorted.reserve(host_names.size());
    size_t bytes = 0;
    for (const std::string& name : host_names)
        if (!is_dot_entry(name)) {
            uint64_t head = 0;
            for (size_t i = 0; i < 8; ++i)
                head = head << 8 | (i < name.size() ? uint8_t(name[i]) : 0u);
            sorted.push_back({head, &name});
            bytes += name.size();
        }
    std::sort(sorted.begin(), sorted.end(), [](const SortedName& a, const SortedName& b) {
        return a.head != b.head ? a.head < b.head : *a.name < *b.name;
    });
    std::vector<const std::string*> names;
    names.reserve(sorted.size());
    for (const SortedName& entry : sorted)
        if (names.empty() || *names.back() != *entry.name)
            names.push_back(entry.name);
    sorted = {};
    names_.reserve(bytes);
    slots_.reserve(names.size());
    order_.reserve(names.size());
    while (dos_index_.size() < 2 * names.size())
        grow_dos_index();

    // The names `previous` knew keep their DOS names (both run in sorted order); the others
    // are named after them, so that they fit in around.
    std::vector<uint32_t> new_slots;
    size_t known = 0;
    for (const std::string* name : names) {
        const uint32_t slot = new_slot(*name);
        order_.push_back(slot);
        while (known < previous.order_.size() && previous.host_of(previous.order_[known]) < *name)
            ++known;
        if (known == previous.order_.size() || previous.host_of(previous.order_[known]) != *name) {
            new_slots.push_back(slot);
            continue;
        }
        const Entry& kept = previous.slots_[previous.order_[known]];
        std::memcpy(slots_[slot].dos, kept.dos, sizeof kept.dos);
        slots_[slot].dos_length = kept.dos_length;
        if (kept.dos_length != 0)
            take_dos_name(dos_of(slot), slot);
    }
    name_new_hosts(new_slots);
}

bool next_field(std::string_view text, size_t& at, std::string_view& field) {
    const size_t nul = text.find('\0', at);
    if (nul == std::string_view::npos)
        return false;
    field = text.substr(at, nul - at);
    at = nul + 1;
    return true;
}

ShortNameTable ShortNameTable::of_entries(std::string_view fields) {
    ShortNameTable table;
    table.names_.reserve(fields.size());   // the host names stay where they are while the table fills
    // The slots by their host names' hash, slot + 1, at most half full: a host name is taken once.
    const size_t most = size_t(std::count(fields.begin(), fields.end(), '\0')) / 2;
    std::vector<uint32_t> hosts(std::bit_ceil(std::max<size_t>(16, 2 * most)), 0);
    const size_t mask = hosts.size() - 1;
    std::string_view dos, host;
    for (size_t at = 0; next_field(fields, at, dos) && next_field(fields, at, host);) {
        const std::string dos_name(dos);
        if (is_dot_entry(std::string(host)) || !is_valid_short_name(dos_name) ||
            with_ascii_case(dos_name, true) != dos_name || table.slot_of_dos(dos) != NO_SLOT)
            continue;
        size_t place = hash_of(host) & mask;
        while (hosts[place] != 0 && table.host_of(hosts[place] - 1) != host)
            place = (place + 1) & mask;
        if (hosts[place] != 0)
            continue;
        const uint32_t slot = table.new_slot(host);
        Entry& given = table.slots_[slot];
        std::memcpy(given.dos, dos.data(), dos.size());
        given.dos_length = uint8_t(dos.size());
        table.take_dos_name(table.dos_of(slot), slot);
        hosts[place] = slot + 1;
        table.order_.push_back(slot);
    }
    std::sort(table.order_.begin(), table.order_.end(),
              [&](uint32_t a, uint32_t b) { return table.host_of(a) < table.host_of(b); });
    return table;
}

std::string_view ShortNameTable::host_of(uint32_t slot) const {
    const Entry& e = slots_[slot];
    return std::string_view(names_).substr(e.host_at, e.host_length);
}

std::string_view ShortNameTable::dos_of(uint32_t slot) const {
    const Entry& e = slots_[slot];
    return std::string_view(e.dos, e.dos_length);
}

size_t ShortNameTable::place_of(std::string_view host) const {
    return size_t(std::lower_bound(order_.begin(), order_.end(), host,
                                   [&](uint32_t slot, std::string_view name) { return host_of(slot) < name; }) -
                  order_.begin());
}

uint32_t ShortNameTable::slot_of_host(std::string_view host) const {
    const size_t place = place_of(host);
    return place < order_.size() && host_of(order_[place]) == host ? order_[place] : NO_SLOT;
}

uint32_t ShortNameTable::new_slot(std::string_view host) {
    const uint32_t slot = uint32_t(slots_.size());
    slots_.push_back({uint32_t(names_.size()), uint16_t(host.size()), 0, {}});
    names_.append(host);
    return slot;
}

uint32_t ShortNameTable::slot_of_dos(std::string_view dos) const {
    if (dos_index_.empty())
        return NO_SLOT;
    const size_t mask = dos_index_.size() - 1;
    for (size_t at = hash_of(dos) & mask; dos_index_[at] != 0; at = (at + 1) & mask)
        if (dos_of(dos_index_[at] - 1) == dos)
            return dos_index_[at] - 1;
    return NO_SLOT;
}

void ShortNameTable::grow_dos_index() {
    std::vector<uint32_t> old = std::move(dos_index_);
    dos_index_.assign(old.empty() ? 16 : 2 * old.size(), 0);
    const size_t mask = dos_index_.size() - 1;
    for (const uint32_t held : old) {
        if (held == 0)
            continue;
        size_t at = hash_of(dos_of(held - 1)) & mask;
        while (dos_index_[at] != 0)
            at = (at + 1) & mask;
        dos_index_[at] = held;
    }
}

void ShortNameTable::take_dos_name(std::string_view dos, uint32_t slot) {
    if (2 * (dos_names_ + 1) > dos_index_.size())
        grow_dos_index();
    const size_t mask = dos_index_.size() - 1;
    size_t at = hash_of(dos) & mask;
    while (dos_index_[at] != 0)
        at = (at + 1) & mask;
    dos_index_[at] = slot + 1;
    ++dos_names_;
}

void ShortNameTable::give_up_dos_name(std::string_view dos) {
    if (dos_index_.empty())
        return;
    const size_t mask = dos_index_.size() - 1;
    size_t at = hash_of(dos) & mask;
    while (dos_index_[at] != 0 && dos_of(dos_index_[at] - 1) != dos)
        at = (at + 1) & mask;
    if (dos_index_[at] == 0)
        return;
    dos_index_[at] = 0;
    --dos_names_;
    // The names after it in its run move back where their probe would reach them first.
    for (size_t next = (at + 1) & mask; dos_index_[next] != 0; next = (next + 1) & mask) {
        const size_t home = hash_of(dos_of(dos_index_[next] - 1)) & mask;
        const bool reached_before_the_gap = at <= next ? (at < home && home <= next) : (at < home || home <= next);
        if (reached_before_the_gap)
            continue;
        dos_index_[at] = dos_index_[next];
        dos_index_[next] = 0;
        at = next;
    }
}

void ShortNameTable::name_new_hosts(const std::vector<uint32_t>& slots) {
    const auto give = [&](uint32_t slot, const std::string& dos) {
        Entry& e = slots_[slot];
        std::memcpy(e.dos, dos.data(), dos.size());
        e.dos_length = uint8_t(dos.size());
        take_dos_name(dos_of(slot), slot);
    };
    std::vector<std::pair<uint32_t, std::string>> needs_alias;   // slot, spelling
    for (const uint32_t slot : slots) {
        const Spelling spelling = spelling_of(std::string(host_of(slot)));
        const std::optional<std::string> plain = plain_name_of(spelling);
        if (plain && slot_of_dos(*plain) == NO_SLOT) {
            give(slot, *plain);
            continue;
        }
        needs_alias.emplace_back(slot, spelling.shift_jis);
    }

    // Next number to try for each base and extension; lower numbers are all taken.
    std::unordered_map<std::string, unsigned> next_number;
    for (const auto& [slot, shift_jis] : needs_alias) {
        const AliasParts parts = alias_parts(shift_jis);
        unsigned& number = next_number.try_emplace(parts.base + "." + parts.extension, 1u).first->second;
        for (; number <= MAX_ALIAS_NUMBER; ++number) {
            const std::string alias = alias_of(parts, number);
            if (slot_of_dos(alias) == NO_SLOT) {
                give(slot, alias);
                ++number;
                break;
            }
        }
        // Past MAX_ALIAS_NUMBER (millions of names on one base) the entry keeps no DOS name.
    }
}

std::optional<ShortName> ShortNameTable::find(const std::string& dos_name) const {
    if (dos_name.empty())
        return std::nullopt;
    const uint32_t slot = slot_of_dos(with_ascii_case(dos_name, true));
    if (slot == NO_SLOT)
        return std::nullopt;
    return ShortName{std::string(host_of(slot)), std::string(dos_of(slot))};
}

std::optional<ShortName> ShortNameTable::find_long_name(const std::string& long_name) const {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const auto same_but_for_case = [&](std::string_view host) {
        return host.size() == long_name.size() &&
               std::equal(host.begin(), host.end(), long_name.begin(),
                          [&](char a, char b) { return lower(a) == lower(b); });
    };
    uint32_t found = slot_of_host(long_name);
    if (found == NO_SLOT) {
        for (const uint32_t slot : order_) {
            if (!same_but_for_case(host_of(slot)))
                continue;
            if (found != NO_SLOT)
                return std::nullopt;
            found = slot;
        }
    }
    if (found == NO_SLOT || slots_[found].dos_length == 0)
        return std::nullopt;
    return ShortName{std::string(host_of(found)), std::string(dos_of(found))};
}

std::optional<std::string> ShortNameTable::dos_name_of(const std::string& host_name) const {
    const uint32_t slot = slot_of_host(host_name);
    if (slot == NO_SLOT || slots_[slot].dos_length == 0)
        return std::nullopt;
    return std::string(dos_of(slot));
}

bool ShortNameTable::contains(const std::string& host_name) const { return slot_of_host(host_name) != NO_SLOT; }

void ShortNameTable::add(const std::string& host_name) {
    if (is_dot_entry(host_name) || contains(host_name))
        return;
    const size_t place = place_of(host_name);
    const uint32_t slot = new_slot(host_name);
    order_.insert(order_.begin() + std::ptrdiff_t(place), slot);
    name_new_hosts({slot});
}

void ShortNameTable::remove(const std::string& host_name) {
    const size_t place = place_of(host_name);
    if (place == order_.size() || host_of(order_[place]) != host_name)
        return;
    const uint32_t slot = order_[place];
    if (slots_[slot].dos_length != 0)
        give_up_dos_name(dos_of(slot));
    order_.erase(order_.begin() + std::ptrdiff_t(place));
}

ShortName ShortNameTable::entry(size_t index) const {
    const uint32_t slot = order_[index];
    return ShortName{std::string(host_of(slot)), std::string(dos_of(slot))};
}

std::vector<ShortName> ShortNameTable::entries() const {
    std::vector<ShortName> view;
    view.reserve(order_.size());
    for (size_t i = 0; i < order_.size(); ++i)
        view.push_back(entry(i));
    return view;
}

bool ShortNameTable::operator==(const ShortNameTable& other) const {
    if (order_.size() != other.order_.size())
        return false;
    for (size_t i = 0; i < order_.size(); ++i)
        if (host_of(order_[i]) != other.host_of(other.order_[i]) || dos_of(order_[i]) != other.dos_of(other.order_[i]))
            return false;
    return true;
}

bool host_name_for_new(const std::string& dos_name, std::string& host_name) {
    if (dos_name.empty() || dos_name == "." || dos_name == ".." ||
        dos_name.find_first_of(std::string("/\0", 2)) != std::string::npos)
        return false;
    std::string utf8;
    if (!shift_jis_to_utf8(with_ascii_case(dos_name, false), utf8))
        return false;
    host_name = std::move(utf8);
    return true;
}

bool host_name_as_typed(const std::string& typed, std::string& host_name) {
    const bool quoted = typed.size() >= 2 && typed.front() == '"' && typed.back() == '"';
    const std::string name = quoted ? typed.substr(1, typed.size() - 2) : typed;
    if (!quoted && !is_valid_short_name(name))
        return false;
    if (name.empty() || name == "." || name == "..")
        return false;
    for (size_t i = 0; i < name.size();) {
        const size_t length = char_length_at(name, i);
        const uint8_t byte = uint8_t(name[i]);
        if (length == 1 && (byte < 0x20 || byte == 0x7F || std::strchr("/\\*?\"", byte) != nullptr))
            return false;
        i += length;
    }
    return shift_jis_to_utf8(gives_its_spelling(typed) ? name : with_ascii_case(name, false), host_name);
}

bool gives_its_spelling(const std::string& typed) {
    // An unquoted name without a small letter is spelt as the DOS side spells every name (the
    // prompts offer the 8.3 names so): it is written as the host's names mostly are.
    const bool quoted = typed.size() >= 2 && typed.front() == '"' && typed.back() == '"';
    return quoted || with_ascii_case(typed, true) != typed;
}

bool shows_as_itself(const std::string& host_name, const std::string& dos_name) {
    const std::optional<std::string> plain = plain_name_of(spelling_of(host_name));
    return plain && *plain == dos_name;
}

bool is_valid_short_name(const std::string& dos_name) {
    size_t base = 0;
    size_t extension = 0;
    bool dot = false;
    for (size_t i = 0; i < dos_name.size();) {
        const size_t length = char_length_at(dos_name, i);
        const uint8_t byte = uint8_t(dos_name[i]);
        if (length == 1) {
            if (byte == '.') {
                if (dot || base == 0)
                    return false;
                dot = true;
                i += 1;
                continue;
            }
            if (byte == ' ' || is_refused_byte(byte))
                return false;   // also a lead byte without its trail byte
        }
        (dot ? extension : base) += length;
        i += length;
    }
    return base >= 1 && base <= MAX_BASE && (!dot || (extension >= 1 && extension <= MAX_EXTENSION));
}
