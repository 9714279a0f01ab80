// Which text is Shift-JIS, and its conversion to UTF-8 and back through iconv's CP932 (the
// NEC and IBM extensions included). Knows nothing of files.
#pragma once

#include <cstddef>
#include <iconv.h>
#include <string>

enum class TextKind { Utf8, ShiftJis, Other };

// The bytes a text's kind is told from.
constexpr size_t SAMPLE_SIZE = 4096;

// What a byte that does not convert becomes (U+FFFD): visible, and with no Shift-JIS form,
// so it never goes back into a file as something else.
constexpr const char* MARK = "\xEF\xBF\xBD";

// The kind of a text from its first bytes (`sample`; all of the text when `whole`): UTF-8
// when they are UTF-8 (ASCII too), else Shift-JIS when they decode as CP932, else Other
// (shown as it is). A NUL byte makes it Other: no text holds one. A character cut off at
// the end of a sample that is not the whole text counts as whole.
TextKind text_kind(const std::string& sample, bool whole);

// Shift-JIS text as it is shown: UTF-8, CR LF as LF, a byte that does not convert as MARK.
// Taken piece by piece: a character or a CR LF cut between two pieces is taken whole.
class ShownText {
public:
    ShownText();
    ~ShownText();
    ShownText(const ShownText&) = delete;
    ShownText& operator=(const ShownText&) = delete;

    // Appends what `size` bytes show to `out`; `last` ends the text.
    void put(const char* data, size_t size, bool last, std::string& out);

private:
    iconv_t to_utf8_;
    std::string pending_;      // the start of a character cut off at the end of a piece
    bool cr_pending_ = false;  // a CR that may begin a CR LF
};

// All of a text as it is shown.
std::string shown_text(const std::string& shift_jis);

// The Shift-JIS form of UTF-8 `text`; false, with `bad_offset` at the first character that
// has none or is no UTF-8, when there is none.
bool shift_jis_form(const std::string& text, std::string& shift_jis, size_t& bad_offset);
