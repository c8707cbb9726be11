// Show, check and diff in their text and JSON forms.
#include "cli/printers.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "export/field_text.h"
#include "project/value_lists.h"
#include "version.h"

namespace kerno {
namespace {

// Bytes that JSON strings escape, and those the text forms write as \xNN.
constexpr std::array<bool, 256> control_table = [] {
    // The table starts all false and only 0x00 to 0x1F and 0x7F are set, so bytes from 0x80 up are
    // never escaped and UTF-8 sequences pass through whole.
    std::array<bool, 256> t{};
    for (int b = 0; b < 0x20; ++b) t[b] = true;
    t[0x7F] = true;
    return t;
}();

}  // namespace

// The quotes go around whatever json_escaped appends, so an empty view gives the two characters
// "".
void json_string(std::string& out, std::string_view utf8) {
    out += '"';
    json_escaped(out, utf8);
    out += '"';
}

void json_escaped(std::string& out, std::string_view utf8) {
    // run marks the first byte not yet copied, so a stretch that needs no escaping goes out in one
    // append rather than byte by byte.
    std::size_t run = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // Bytes from 0x80 up are not in the table, so multi-byte UTF-8 characters are copied
        // unchanged.
        if (!control_table[b] && b != '"' && b != '\\') continue;
        // The pending run is copied before the escape is written, then run moves past the escaped
        // byte.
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
    // This copies the tail after the last escaped byte, or the whole input when nothing was
    // escaped.
    out.append(utf8, run);
}

// This uses the same run-copying scheme as json_escaped, but quotes and backslashes stay as they
// are.
void shown_text(std::string& out, std::string_view utf8) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // C1 controls (U+0080 to U+009F: C2 80 to C2 9F) start terminal commands too.
        const bool c1 = b == 0xC2 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0x80;
        // A C1 control is C2 followed by a byte from 0x80 to 0x9F. The mask 0xE0 keeps the top
        // three bits, so 0xA0 and above do not match. A C2 that is the last byte is not treated as
        // C1.
        if (!control_table[b] && !c1) continue;
        out.append(utf8, run, i - run);
        char buf[8];
        if (c1) std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned char>(utf8[++i]));
        else std::snprintf(buf, sizeof buf, "\\x%02X", b);
        // run is set after i may have advanced, so both bytes of a C1 pair are left out of the
        // next run.
        run = i + 1;
        out += buf;
    }
    out.append(utf8, run);
}

// Reserving the input size covers the usual case of no escapes. Each escape grows the text, one
// byte to four or two bytes to six.
std::string shown_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    shown_text(out, utf8);
    return out;
}

// With brackets the "[" goes out at once, so a list that gets no items ends as "[]" in end().
JsonList::JsonList(Sink& out, std::string_view indent, std::string_view close_indent, bool brackets)
    : out_(out), indent_(indent), close_indent_(close_indent), brackets_(brackets) {
    if (brackets_) out_.put('[');
}

// With brackets the first item gets a newline and the indent, and later items get ",\n" and the
// indent. Without brackets the first item gets nothing, leaving its placement to the caller, and
// later items still get ",\n" and the indent.
void JsonList::next() {
    if (empty_ && !brackets_) {
        empty_ = false;
        return;
    }
    out_.append(empty_ ? "\n" : ",\n");
    out_.append(indent_);
    empty_ = false;
}

// Without brackets nothing is written, and the writer joining the pieces closes the list. With
// items, "]" goes on its own line after close_indent. With none, it follows "[" directly.
void JsonList::end() {
    if (!brackets_) return;
    if (!empty_) {
        out_.put('\n');
        out_.append(close_indent_);
    }
    out_.put(']');
}

// Each field value goes through field_text with the decoder's codepage and then shown_text. A
// hidden secret is appended as hidden_value returns it.
void show_text(Sink& out, const Project& p, const AnsiDecoder& decoder, bool show_secrets) {
    out.append("file_tag: " + std::to_string(p.file_tag) + "\n");
    out.append("revision: " + std::to_string(p.revision) + "\n");
    // One "name: value" line is written per field_table entry, in table order.
    for (const FieldInfo& f : field_table) {
        out.append(f.name);
        out.append(": ");
        if (!show_secrets && is_secret_field(f.field)) out.append(hidden_value(get_text(p, f.field)));
        else shown_text(out.buffer(), field_text(p, f.field, decoder.codepage));
        out.put('\n');
    }
    // The count line comes before the entries, which are numbered from 1 because ++i runs before
    // the first one.
    out.append("resources: " + std::to_string(p.resources.size()) + "\n");
    // Entries as resource_text gives them, through the decoder made once for all of them.
    std::string converted;
    std::size_t i = 0;
    for (std::string_view e : p.resources) {
        out.append("resources[");
        out.append(std::to_string(++i));
        out.append("]: ");
        // converted is reused across entries and clear keeps its capacity. The whole entry, flag
        // and path together, is converted here.
        converted.clear();
        append_utf8(converted, e, decoder);
        shown_text(out.buffer(), converted);
        out.put('\n');
    }
}

// Each field begins with ",\n  " because file_tag and revision always come first, so the object
// never ends with a trailing comma.
void show_json(Sink& out, const Project& p, const AnsiDecoder& decoder, bool show_secrets) {
    out.append("{\n  \"file_tag\": " + std::to_string(p.file_tag) + ",\n  \"revision\": " +
               std::to_string(p.revision));
    std::string converted;
    for (const FieldInfo& f : field_table) {
        out.append(",\n  ");
        json_string(out.buffer(), f.name);
        out.append(": ");
        // Text fields are decoded to UTF-8 and JSON-escaped, a flag array becomes PERMISSION_COUNT
        // integers, and any other field is written as get_int's number.
        if (!show_secrets && is_secret_field(f.field)) {
            json_string(out.buffer(), hidden_value(get_text(p, f.field)));
        } else if (f.kind == FieldKind::text) {
            converted.clear();
            append_utf8(converted, get_text(p, f.field), decoder);
            json_string(out.buffer(), converted);
        } else if (f.kind == FieldKind::flag_array) {
            out.put('[');
            for (int i = 0; i < PERMISSION_COUNT; ++i) {
                if (i) out.append(", ");
                out.append(std::to_string(get_permission(p, i)));
            }
            out.put(']');
        } else {
            out.append(std::to_string(get_int(p, f.field)));
        }
    }
    out.append(",\n  \"resources\": ");
    // Items are indented four spaces and the "]" two, one level inside the object. No resources
    // gives "[]".
    JsonList list(out, "    ", "  ");
    for (std::string_view e : p.resources) {
        list.next();
        // Each entry is split into its selected flag as "sd", its decoded path and whether it is a
        // folder.
        out.append("{\"sd\": ");
        out.append(resource_is_selected(e) ? "true" : "false");
        out.append(", \"path\": ");
        converted.clear();
        append_utf8(converted, resource_path(e), decoder);
        json_string(out.buffer(), converted);
        out.append(", \"folder\": ");
        out.append(resource_is_folder(e) ? "true" : "false");
        out.put('}');
    }
    list.end();
    // The list's own end has already written "]"; this closes the top-level object.
    out.append("\n}\n");
}

// Splits format_choices at each "|". At the last piece find returns npos, and substr(0, npos)
// takes the rest, so "text|json|sarif|github" gives four names.
std::vector<std::string_view> format_names() {
    std::vector<std::string_view> names;
    for (std::string_view rest = format_choices;;) {
        const std::size_t bar = rest.find('|');
        names.push_back(rest.substr(0, bar));
        if (bar == std::string_view::npos) return names;
        rest.remove_prefix(bar + 1);
    }
}

// The index is cast to Format, which matches because the names keep Format's order: "sarif" is
// index 2, which is Format::sarif. Matching is exact and case-sensitive.
std::optional<Format> parse_format(std::string_view name) {
    const std::vector<std::string_view> names = format_names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<Format>(i);
    return std::nullopt;
}

void write_finding_text(Sink& out, const std::string* project, const Finding& f, bool color) {
    // The path and the message may quote a project's text: escaped, one line each.
    if (project) {
        shown_text(out.buffer(), *project);
        out.append(": ");
    }
    // Any level other than error is yellow, and PLAIN right after the word resets the colour for
    // the rest of the line.
    if (color) out.append(f.level == Level::error ? RED : YELLOW);
    out.append(level_name(f.level));
    if (color) out.append(PLAIN);
    out.append(": ");
    append_subject_name(out.buffer(), f.subject);
    out.append(": ");
    shown_text(out.buffer(), f.message);
    out.put('\n');
}

// SARIF results sit deeper in the log, inside runs, so their items and "]" are indented further
// than in the JSON form's top-level list.
std::optional<ListIndent> findings_indent(Format format) {
    if (format == Format::sarif) return ListIndent{"        ", "      "};
    if (format == Format::json) return ListIndent{"  ", ""};
    return std::nullopt;
}

namespace {

#ifdef _WIN32
// On Windows builds, file_uri treats "\" as a separator and a letter followed by ":" as a drive.
constexpr bool backslash_separates_paths = true;
#else
constexpr bool backslash_separates_paths = false;
#endif

constexpr std::string_view sarif_schema = "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json";

// 24 bytes hold the 20 digits of the largest 64-bit value. to_chars writes no terminator, so
// exactly buf to end is appended.
void append_number(std::string& out, std::uint64_t n) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, end);
}

}  // namespace

// location_ is built once here so that each finding only appends it.
CheckWriter::CheckWriter(Sink& out, const CheckTarget& target) : out_(out), target_(target) {
    const Format format = target.format;
    // Only JSON and SARIF get a list. Its brackets are off for a piece, whose items another writer
    // joins.
    if (const std::optional<ListIndent> indent = findings_indent(format))
        list_.emplace(out, indent->item, indent->close, !target.piece);
    // A path that is not UTF-8 still gives JSON and commands the runner reads.
    const std::string file_utf8 = ansi_to_utf8(target.file, 65001);
    // project_utf8_ is filled only for JSON with a project path. The text form escapes the path as
    // given instead.
    if (format == Format::json && target.project) project_utf8_ = ansi_to_utf8(*target.project, 65001);
    // location_ begins by closing the message text's string and object. So sarif_result must write
    // the text just before it and the byte offset just after it.
    if (format == Format::sarif) {
        // Everything between a result's message and its region's offset is the project's.
        location_ = "\"}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": ";
        json_string(location_, file_uri(target.file, backslash_separates_paths));
        location_ += "}, \"region\": {\"byteOffset\": ";
    }
    // The title ends in a space so that the rule id appended for each finding completes it.
    if (format == Format::github) {
        location_ = "file=";
        github_property(location_, file_utf8);
        location_ += ",title=";
        github_property(location_, "kerno-lum ");
    }
}

void CheckWriter::write(const Finding& f) {
    // Counts go up for every format before writing. Any level other than error counts as a
    // warning.
    ++(f.level == Level::error ? errors_ : warnings_);
    switch (target_.format) {
        case Format::text: write_finding_text(out_, target_.project, f, target_.color); break;
        case Format::json:
            // next writes the separator and indent before each object. "project" appears only when
            // the target has a project path.
            list_->next();
            out_.put('{');
            if (target_.project) {
                out_.append("\"project\": ");
                json_string(out_.buffer(), project_utf8_);
                out_.append(", ");
            }
            out_.append("\"level\": ");
            json_string(out_.buffer(), level_name(f.level));
            out_.append(", \"rule\": ");
            json_string(out_.buffer(), rule_info(f.rule).id);
            out_.append(", \"field\": \"");
            append_subject_name(out_.buffer(), f.subject);  // names need no escaping
            out_.append("\", \"message\": ");
            json_string(out_.buffer(), f.message);
            out_.put('}');
            break;
        case Format::sarif: sarif_result(f); break;
        case Format::github: github_command(f); break;
    }
}

// Text and github have no list, so nothing is written for them.
void CheckWriter::end() {
    if (list_) list_->end();
}

// With no record, every finding gets the whole file, which spans 0 bytes when the layout size is
// 0.
ByteSpan CheckWriter::region(const Finding& f) const {
    const ByteSpan whole{0, target_.layout.size};
    if (!target_.record) return whole;
    // A cut file: the part it ends in, as far as it holds it.
    if (f.rule == Rule::truncated_project) return target_.layout.cut;
    const Subject& subject = f.subject;
    std::optional<ByteSpan> span;
    switch (subject.kind) {
        case Subject::Kind::field: span = field_span(*target_.record, target_.layout, subject.field); break;
        case Subject::Kind::resource: span = target_.record->resources.stored_span(subject.resource); break;
        case Subject::Kind::revision: span = revision_span(target_.layout); break;
        case Subject::Kind::file: break;
    }
    // A file subject, or a subject with no known span, gets the whole file.
    return span.value_or(whole);
}

void CheckWriter::sarif_result(const Finding& f) {
    list_->next();
    std::string& o = out_.buffer();
    const RuleInfo& rule = rule_info(f.rule);
    o.append("{\"ruleId\": \"").append(rule.id).append("\", \"ruleIndex\": ");
    append_number(o, static_cast<std::uint64_t>(f.rule));
    // The message text is the subject name, ": " and the escaped message, left open for location_
    // to close.
    o.append(", \"level\": \"").append(level_name(f.level)).append("\", \"message\": {\"text\": \"");
    append_subject_name(o, f.subject);  // names need no escaping
    o.append(": ");
    json_escaped(o, f.message);
    o.append(location_);
    const ByteSpan span = region(f);
    append_number(o, span.offset);
    o.append(", \"byteLength\": ");
    append_number(o, span.length);
    o.append("}}}]}");
    // spill after each result, as after each github command, lets the sink pass completed output
    // on.
    out_.spill();
}

void CheckWriter::github_command(const Finding& f) {
    std::string& o = out_.buffer();
    // The line is "::LEVEL file=PATH,title=kerno-lum RULE::SUBJECT: MESSAGE". The rule id is
    // escaped as a property and the message as data.
    o.append("::").append(level_name(f.level)).append(" ").append(location_);
    github_property(o, rule_info(f.rule).id);
    o.append("::");
    append_subject_name(o, f.subject);
    o.append(": ");
    github_data(o, f.message);
    o += '\n';
    out_.spill();
}

// The head ends right after "results": . The results list follows, and write_sarif_tail then
// closes the run, the runs array and the log.
void write_sarif_head(Sink& out) {
    std::string& o = out.buffer();
    o.append("{\n  \"$schema\": \"").append(sarif_schema).append("\",\n  \"version\": \"2.1.0\",\n  \"runs\": [\n    {\n");
    o.append("      \"tool\": {\n        \"driver\": {\n          \"name\": \"kerno-lum\",\n");
    o.append("          \"version\": \"" KERNO_VERSION "\",\n");
    o.append("          \"informationUri\": ");
    json_string(o, KERNO_HOMEPAGE_URL);
    o.append(",\n          \"rules\": [");
    bool first = true;
    // first chooses between "\n" and ",\n" so the rules array has no trailing comma.
    for (const RuleInfo& r : rule_table) {
        o.append(first ? "\n" : ",\n").append("            {\"id\": \"").append(r.id).append("\", \"name\": \"");
        o.append(rule_name(r)).append("\", \"shortDescription\": {\"text\": ");
        json_string(o, r.title);
        o.append("}, \"fullDescription\": {\"text\": ");
        json_string(o, r.why);
        o.append("}, \"help\": {\"text\": ");
        json_string(o, r.fix);
        o.append("}, \"defaultConfiguration\": {\"level\": \"").append(level_name(r.level)).append("\"}}");
        first = false;
    }
    o.append("\n          ]\n        }\n      },\n      \"results\": ");
    out.spill();
}

// This matches the head's openings, so the results list must already be closed.
void write_sarif_tail(Sink& out) { out.append("\n    }\n  ]\n}\n"); }

std::string file_uri(std::string_view path, bool backslash_separates) {
    std::string out;
    const auto separator = [&](char c) { return c == '/' || (backslash_separates && c == '\\'); };
    std::size_t i = 0;
    if (backslash_separates && path.size() >= 2 && separator(path[0]) && separator(path[1])) {
        out = "file:";  // a share: \\server\share\... is file://server/share/...
    } else if (backslash_separates && path.size() >= 2 && path[1] == ':' &&
               ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
        out.append("file:///").append(path.substr(0, 2));
        if (path.size() > 2 && !separator(path[2])) out += '/';
        i = 2;
    } else if (!path.empty() && separator(path[0])) {
        out = "file://";
    }
    for (; i < path.size(); ++i) {
        const auto b = static_cast<unsigned char>(path[i]);
        if (separator(path[i])) {
            out += '/';
        } else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
                   b == '_' || b == '~') {
            out += static_cast<char>(b);
        } else {
            // Every other byte, including each byte of a multi-byte UTF-8 character, becomes %XX
            // in upper-case hex: a space is %20.
            static constexpr char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

namespace {

// "%" is always encoded so that decoding restores the text. In a property, ":" and "," are encoded
// too, because they separate properties and end the property list.
void github_escape(std::string& out, std::string_view text, bool property) {
    for (const char c : text) {
        switch (c) {
            case '%': out += "%25"; break;
            case '\r': out += "%0D"; break;
            case '\n': out += "%0A"; break;
            case ':': out += property ? "%3A" : ":"; break;
            case ',': out += property ? "%2C" : ","; break;
            default: out += c;
        }
    }
}

}  // namespace

void github_data(std::string& out, std::string_view text) { github_escape(out, text, false); }
void github_property(std::string& out, std::string_view text) { github_escape(out, text, true); }

// In the JSON form items are indented two spaces with "]" at column 0, and a missing side is null.
// In the text form each change is one line.
void write_diff(Sink& out, const std::vector<FieldChange>& changes, bool json) {
    if (json) {
        JsonList list(out, "  ", "");
        for (const FieldChange& c : changes) {
            list.next();
            out.append("{\"field\": ");
            json_string(out.buffer(), c.field);
            out.append(", \"old\": ");
            if (c.old_value) json_string(out.buffer(), *c.old_value);
            else out.append("null");
            out.append(", \"new\": ");
            if (c.new_value) json_string(out.buffer(), *c.new_value);
            else out.append("null");
            out.put('}');
        }
        list.end();
        out.put('\n');
        return;
    }
    for (const FieldChange& c : changes) {
        out.append(c.field);
        out.append(": ");
        // Values as show's text form writes them: control characters as \xNN, one line each.
        if (!c.old_value) {
            // A missing old value gives "+ NEW", a missing new value "- OLD", and both present
            // give "OLD -> NEW".
            out.append("+ ");
            shown_text(out.buffer(), *c.new_value);
        } else if (!c.new_value) {
            out.append("- ");
            shown_text(out.buffer(), *c.old_value);
        } else {
            shown_text(out.buffer(), *c.old_value);
            out.append(" -> ");
            shown_text(out.buffer(), *c.new_value);
        }
        out.put('\n');
    }
}

}  // namespace kerno
