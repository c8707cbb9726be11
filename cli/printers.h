// kerno-lum's printers: show, check and diff in their text and JSON forms, check also as
// SARIF and as GitHub workflow commands, and the JSON pieces they share, all written into a
// sink as they go.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/project_check.h"
#include "export/project_diff.h"
#include "project/lum_reader.h"
#include "project/project.h"
#include "project/sink.h"
#include "project/text.h"

namespace kerno {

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

// Every field; a secret field (the certificate password) as hidden_value gives it unless
// show_secrets.
void show_text(Sink& out, const Project& p, const AnsiDecoder& decoder, bool show_secrets);
void show_json(Sink& out, const Project& p, const AnsiDecoder& decoder, bool show_secrets);

// Terminal colours: the escape sequences around a word, or nothing.
inline constexpr std::string_view BOLD = "\x1b[1m", RED = "\x1b[31m", YELLOW = "\x1b[33m", PLAIN = "\x1b[0m";

// The forms of the output: show and diff have text and json, check all four.
enum class Format { text, json, sarif, github };
// Their names in the order of Format, as --format takes them.
inline constexpr std::string_view format_choices = "text|json|sarif|github";
// The names one by one, in the order of Format.
std::vector<std::string_view> format_names();
std::optional<Format> parse_format(std::string_view name);

// One finding as a line of check's text form: "level: field: message", after "PATH: " when
// project is given (several projects); with color the level word red (error) or yellow
// (warning).
void write_finding_text(Sink& out, const std::string* project, const Finding& f, bool color = false);

// The indents of the list of findings in the JSON and SARIF forms: its items, its "]";
// nothing for the forms of lines.
struct ListIndent {
    std::string_view item, close;
};
std::optional<ListIndent> findings_indent(Format format);

// The project whose findings a CheckWriter writes, and how.
struct CheckTarget {
    Format format = Format::text;
    const std::string* project = nullptr;  // several projects: the path as given, which starts
                                           // each text line and is each JSON object's "project"
    std::string_view file;                 // the file read: SARIF's artifact, github's file=
    const Project* record = nullptr;       // the project read; null when it could not be
    FileLayout layout;                     // where its parts lie (size 0 when not read)
    bool piece = false;  // JSON and SARIF: the items only, separated, for the caller to join
                         // with other projects' pieces into one list
    bool color = false;  // text: the level words in colour (for a terminal)
};

// Writes check's findings of one project as they come, in the target's form: text lines,
// a JSON list of {"level", "rule", "field", "message"} (and "project"), the SARIF results
// (each with the region of the file's bytes that hold what it names, the whole file where
// the file does not hold it), or GitHub workflow commands.
class CheckWriter {
public:
    CheckWriter(Sink& out, const CheckTarget& target);
    void write(const Finding& f);
    void end();  // closes the list of JSON and SARIF (unless a piece)
    std::size_t errors() const { return errors_; }
    std::size_t warnings() const { return warnings_; }

private:
    void sarif_result(const Finding& f);
    void github_command(const Finding& f);
    ByteSpan region(const Finding& f) const;

    Sink& out_;
    CheckTarget target_;
    std::optional<JsonList> list_;
    std::string project_utf8_;  // JSON's "project"
    std::string location_;      // SARIF: the location up to the region's offset; github:
                                // "file=PATH,title=kerno-lum "
    std::size_t errors_ = 0, warnings_ = 0;
};

// The SARIF log up to the list of results (the tool, its version and every rule), and
// after it. The results go between.
void write_sarif_head(Sink& out);
void write_sarif_tail(Sink& out);

// The URI of a file path for SARIF: a relative path stays relative, an absolute one becomes
// a file: URI, every byte but letters, digits, "-._~" and "/" percent-encoded. With
// backslash_separates (Windows) "\" separates folders and "C:" starts an absolute path.
std::string file_uri(std::string_view path, bool backslash_separates);

// Escaping of GitHub workflow commands: a message ("%", CR, LF), a property (also ":", ",").
void github_data(std::string& out, std::string_view text);
void github_property(std::string& out, std::string_view text);

void write_diff(Sink& out, const std::vector<FieldChange>& changes, bool json);

}  // namespace kerno
