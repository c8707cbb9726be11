// kerno-lum's printers: show, check and diff in their text and JSON forms, and the JSON
// pieces they share, all written into a sink as they go.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/project_check.h"
#include "export/project_diff.h"
#include "project/project.h"
#include "project/sink.h"
#include "project/text.h"

namespace kerno {

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped.
void json_string(std::string& out, std::string_view utf8);
// A value of the text forms: control characters (U+0000 to U+001F, U+007F) as \xNN, so that
// every value stays on its own line and nothing reaches a terminal as a command.
void shown_text(std::string& out, std::string_view utf8);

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

// Every field; a secret field (the certificate password) as hidden_value gives it unless
// show_secrets.
void show_text(Sink& out, const Project& p, const AnsiDecoder& decoder, bool show_secrets);
void show_json(Sink& out, const Project& p, const AnsiDecoder& decoder, bool show_secrets);

// Terminal colours: the escape sequences around a word, or nothing.
inline constexpr std::string_view BOLD = "\x1b[1m", RED = "\x1b[31m", YELLOW = "\x1b[33m", PLAIN = "\x1b[0m";

// The findings of the check, "level: field: message" lines or JSON objects, as they are
// found. With project given (several projects) each line starts with the path as given and
// each JSON object has a "project" member; the objects then go out without the list's
// brackets, joined, for the caller to put into one list. With color the text form's level
// words are red (error) and yellow (warning). Returns whether there was an error.
bool write_check(Sink& out, const Project& p, const CheckContext& ctx, bool json, const std::string* project,
                 bool color = false);

void write_diff(Sink& out, const std::vector<FieldChange>& changes, bool json);

}  // namespace kerno
