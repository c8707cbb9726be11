// The pieces every output form shares: JSON strings and lists, and text shown escaped.
#include "cli/output_pieces.h"

#include <array>
#include <cstdio>

namespace kerno {
namespace {

// Bytes that JSON strings escape, and those the text forms write as \xNN.
constexpr std::array<bool, 256> control_table = [] {
    // Marks bytes 0x00 to 0x1F and 0x7F; every other byte, including the UTF-8 bytes from 0x80 on,
    // passes through unmarked.
    std::array<bool, 256> t{};
    for (int b = 0; b < 0x20; ++b) t[b] = true;
    t[0x7F] = true;
    return t;
}();

}  // namespace

void json_string(std::string& out, std::string_view utf8) {
    out += '"';
    json_escaped(out, utf8);
    out += '"';
}

// Copies unescaped stretches whole rather than byte by byte; run is where the stretch not yet
// copied begins.
void json_escaped(std::string& out, std::string_view utf8) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (!control_table[b] && b != '"' && b != '\\') continue;
        out.append(utf8, run, i - run);
        run = i + 1;
        if (b == '"') out += "\\\"";
        else if (b == '\\') out += "\\\\";
        else if (b == '\n') out += "\\n";
        else if (b == '\r') out += "\\r";
        else if (b == '\t') out += "\\t";
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", b);
            out += buf;
        }
    }
    // Copies the stretch after the last escaped byte, or the whole text when none was escaped.
    out.append(utf8, run);
}

void shown_text(std::string& out, std::string_view utf8) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // C1 controls (U+0080 to U+009F: C2 80 to C2 9F) start terminal commands too.
        const bool c1 = b == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80;
        if (!control_table[b] && !c1) continue;
        out.append(utf8, run, i - run);
        char buf[8];
        if (c1) std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned char>(utf8[++i]));
        else std::snprintf(buf, sizeof buf, "\\x%02X", b);
        run = i + 1;
        out += buf;
    }
    out.append(utf8, run);
}

std::string shown_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    shown_text(out, utf8);
    return out;
}

JsonList::JsonList(Sink& out, std::string_view indent, std::string_view close_indent, bool brackets)
    : out_(out), indent_(indent), close_indent_(close_indent), brackets_(brackets) {
    if (brackets_) out_.put('[');
}

void JsonList::next() {
    // Without brackets the first item gets no separator, so pieces written apart join with ",\n"
    // only between items.
    if (empty_ && !brackets_) {
        empty_ = false;
        return;
    }
    out_.append(empty_ ? "\n" : ",\n");
    out_.append(indent_);
    empty_ = false;
}

void JsonList::end() {
    if (!brackets_) return;
    // An empty list closes straight after "[", giving "[]".
    if (!empty_) {
        out_.put('\n');
        out_.append(close_indent_);
    }
    out_.put(']');
}

}  // namespace kerno
