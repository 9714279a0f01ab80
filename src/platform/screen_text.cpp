// Text VRAM code words to Unicode glyphs for the host terminal.
#include "platform/screen.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <iconv.h>
#include <mutex>
#include <string_view>

namespace {

constexpr uint8_t ATTR_SHOWN = 0x01;

// PC-98 graphic characters 0x80-0x9F and 0xE0-0xFF as single-width Unicode. A blank stands
// for the ones nothing fits (the kanji date and time marks are double width).
constexpr std::array<std::string_view, 64> GRAPHIC_GLYPHS = {
    // 0x80-0x8F
    "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█", "▏", "▎", "▍", "▌", "▋", "▊", "▉", "┼",
    // 0x90-0x9F
    "┴", "┬", "┤", "├", "▔", "─", "│", "▕", "╭", "╮", "╰", "╯", "┌", "┐", "└", "┘",
    // 0xE0-0xEF
    "═", "╞", "╪", "╡", "◢", "◣", "◥", "◤", "♠", "♥", "♦", "♣", "●", "○", "╱", "╲",
    // 0xF0-0xFF: ╳, then 円年月日時分秒 (double width), blanks, a backslash, blanks
    "╳", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", "\\", " ", " ", " ",
};

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The first code point of a UTF-8 string, 0 when it is not one well-formed character.
char32_t first_codepoint(std::string_view s) {
    if (s.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(s[0]);
    size_t len = 0;
    char32_t cp = 0;
    if (b0 < 0x80) return b0;
    if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; }
    else return 0;
    if (s.size() != len) return 0;
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    return cp;
}

std::string single_byte_glyph(uint8_t b) {
    if (b >= 0x20 && b <= 0x7E) return std::string(1, static_cast<char>(b));
    if (b >= 0xA1 && b <= 0xDF) {
        std::string out;
        append_utf8(out, static_cast<char32_t>(0xFF61 + (b - 0xA1)));
        return out;
    }
    if (b >= 0x80 && b <= 0x9F) return std::string(GRAPHIC_GLYPHS[b - 0x80]);
    if (b >= 0xE0) return std::string(GRAPHIC_GLYPHS[b - 0xE0 + 32]);
    return " ";  // controls, 0x7F, 0xA0
}

// CP932 bytes to UTF-8 through one iconv descriptor, opened on first use. Empty when the
// bytes do not convert or iconv has no CP932.
std::string cp932_to_utf8(uint8_t s1, uint8_t s2) {
    static std::mutex mutex;
    static iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::lock_guard lock(mutex);
    char in[2] = {static_cast<char>(s1), static_cast<char>(s2)};
    char out[8] = {};
    char* in_ptr = in;
    char* out_ptr = out;
    size_t in_left = sizeof in;
    size_t out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1) ||
        in_left != 0) {
        return {};
    }
    return std::string(out, static_cast<size_t>(out_ptr - out));
}

// A double-byte character drawn over its two cells.
struct PairGlyph {
    std::string left;
    std::string right;  // empty when `left` is wide and covers both cells
    uint8_t left_width = 2;
};

constexpr bool jis_byte(int b) { return b >= 0x21 && b <= 0x7E; }

// `lo` is the code word's low byte (JIS row byte - 0x20), `j2` the JIS cell byte.
PairGlyph pair_glyph(uint8_t lo, uint8_t j2) {
    const int j1 = lo + 0x20;
    if (!jis_byte(j1) || !jis_byte(j2)) return {"？", "", 2};
    const auto s1 = static_cast<uint8_t>(((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0));
    const auto s2 = static_cast<uint8_t>(j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E));
    // NEC row-12 tree pieces, not in CP932.
    switch ((s1 << 8) | s2) {
        case 0x86A4: return {"│", " ", 1};
        case 0x86BE: return {"├", "─", 1};
        case 0x86B6: return {"└", "─", 1};
        default: break;
    }
    std::string utf8 = cp932_to_utf8(s1, s2);
    const char32_t cp = first_codepoint(utf8);
    if (cp == 0) return {"？", "", 2};
    // Without a UTF-8 locale wcwidth knows nothing; a double-byte character is wide then.
    if (wcwidth(static_cast<wchar_t>(cp)) == 1) return {std::move(utf8), " ", 1};
    return {std::move(utf8), "", 2};
}

CellGlyph blank(uint8_t attr) { return CellGlyph{" ", attr, 1, false}; }

}  // namespace

std::vector<CellGlyph> row_glyphs(const ScreenSnapshot& screen, int row) {
    std::vector<CellGlyph> cells(SCREEN_COLUMNS, blank(0));
    const int lines = std::clamp(screen.lines, 0, SCREEN_MAX_LINES);
    if (row < 0 || row >= lines) return cells;
    const uint16_t* code = screen.code + row * SCREEN_COLUMNS;
    const uint8_t* attr = screen.attr + row * SCREEN_COLUMNS;
    auto shown = [&](int x) { return (attr[x] & ATTR_SHOWN) != 0; };

    for (int x = 0; x < SCREEN_COLUMNS; ++x) {
        const auto lo = static_cast<uint8_t>(code[x] & 0xFF);
        const auto hi = static_cast<uint8_t>(code[x] >> 8);
        if (hi == 0) {
            cells[x] = shown(x) ? CellGlyph{single_byte_glyph(lo), attr[x], 1, false}
                                : blank(attr[x]);
            continue;
        }
        const PairGlyph pair = pair_glyph(lo, static_cast<uint8_t>(hi & 0x7F));
        const bool right_half = (hi & 0x80) != 0;
        const bool paired = !right_half && x + 1 < SCREEN_COLUMNS &&
                            code[x + 1] == static_cast<uint16_t>(code[x] | 0x8000);
        if (paired) {
            const int r = x + 1;
            if (pair.left_width == 2) {
                // A wide glyph needs both halves visible, or it would show in a hidden cell.
                if (shown(x) && shown(r)) {
                    cells[x] = CellGlyph{pair.left, attr[x], 2, false};
                    cells[r] = CellGlyph{"", attr[r], 0, true};
                } else {
                    cells[x] = blank(attr[x]);
                    cells[r] = CellGlyph{" ", attr[r], 1, true};
                }
            } else {
                cells[x] = shown(x) ? CellGlyph{pair.left, attr[x], 1, false} : blank(attr[x]);
                cells[r] = CellGlyph{shown(r) ? pair.right : " ", attr[r], 1, true};
            }
            ++x;
            continue;
        }
        // A half without its partner: what fits in one cell, else a blank.
        std::string glyph = " ";
        if (shown(x)) {
            if (!right_half && pair.left_width == 1) glyph = pair.left;
            else if (right_half && !pair.right.empty()) glyph = pair.right;
        }
        cells[x] = CellGlyph{std::move(glyph), attr[x], 1, false};
    }
    return cells;
}

std::string row_text(const ScreenSnapshot& screen, int row) {
    std::string text;
    for (const CellGlyph& cell : row_glyphs(screen, row)) text += cell.utf8;
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}
