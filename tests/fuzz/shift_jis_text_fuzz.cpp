// Fuzzes the Shift-JIS text of sjis: any bytes are told a kind and shown, whole and in pieces
// cut where the first bytes say. The pieces show what the whole does, what is shown is UTF-8,
// and what is shown without a mark or a CR LF shows the same again after its Shift-JIS form.
#include "sjis/shift_jis_text.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const size_t piece = size_t(data[0]) % 16 + 1;   // bytes a piece holds
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text_kind(text, true);
    text_kind(text, false);

    const std::string whole = shown_text(text);
    ShownText shown;
    std::string pieces;
    for (size_t at = 0; at < text.size(); at += piece)
        shown.put(text.data() + at, std::min(piece, text.size() - at), false, pieces);
    shown.put(nullptr, 0, true, pieces);
    if (pieces != whole)
        std::abort();

    std::string without_nul = whole;
    std::erase(without_nul, '\0');
    if (text_kind(without_nul, true) != TextKind::Utf8)
        std::abort();

    if (whole.find(MARK) == std::string::npos && whole.find("\r\n") == std::string::npos) {
        std::string shift_jis;
        size_t bad = 0;
        if (!shift_jis_form(whole, shift_jis, bad) || shown_text(shift_jis) != whole)
            std::abort();
    }
    return 0;
}
