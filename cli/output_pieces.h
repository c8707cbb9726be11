// The pieces every output form of kerno-lum shares: the forms themselves, JSON strings and
// lists, text shown with its control characters escaped, and terminal colours.
#pragma once

#include <string>
#include <string_view>

#include "project/sink.h"

namespace kerno {

// The forms of the output: show and diff have text and json, check all four. Their names
// are the choices of the --format row (cli/options.cpp), in this order.
enum class Format { text, json, sarif, github };

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped.
void json_string(std::string& out, std::string_view utf8);
// The same without the quotes around it.
void json_escaped(std::string& out, std::string_view utf8);
// A value of the text forms, and every message: control characters (U+0000 to U+001F, U+007F)
// as \xNN and C1 controls (U+0080 to U+009F) as \uNNNN, so that every value stays on its own
// line and nothing reaches a terminal or a CI log as a command. The one escaping rule of
// everything kerno-lum shows; data outputs (the script, copy-list) stay exact.
void shown_text(std::string& out, std::string_view utf8);
std::string shown_text(std::string_view utf8);

// A JSON list written as its items come: "[]" when it gets none, otherwise "[", each item
// on a line of its own after indent, and "]" on a line of its own after close_indent. Without
// brackets it writes only the separators between items, for a list whose brackets another
// writer puts around pieces made apart.
class JsonList {
public:
    JsonList(Sink& out, std::string_view indent, std::string_view close_indent, bool brackets = true);
    void next();  // call before each item
    void end();   // closes the list
    bool empty() const { return empty_; }

private:
    Sink& out_;
    std::string_view indent_, close_indent_;
    bool brackets_;
    bool empty_ = true;
};

// Terminal colours: the escape sequences around a word, or nothing.
inline constexpr std::string_view BOLD = "\x1b[1m", RED = "\x1b[31m", YELLOW = "\x1b[33m", PLAIN = "\x1b[0m";

}  // namespace kerno
