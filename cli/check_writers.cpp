// check's writers: text lines, JSON, SARIF and GitHub workflow commands.
#include "cli/check_writers.h"

#include <charconv>
#include <cstdint>

#include "project/ascii.h"
#include "project/text.h"
#include "version.h"

namespace kerno {

// Writes the optional "PATH: " prefix, then the level word, the subject's name, the message and
// the rule's id in brackets, ending with a newline.
void write_finding_text(Sink& out, const std::string* project, const Finding& finding, bool color) {
    // The path and the message may quote a project's text: escaped, one line each.
    if (project) {
        shown_text(out.buffer(), *project);
        out.append(": ");
    }
    // Only the level word is coloured; PLAIN follows it so the rest of the line keeps the
    // terminal's normal colour.
    if (color) out.append(finding.level == Level::error ? RED : YELLOW);
    out.append(level_name(finding.level));
    if (color) out.append(PLAIN);
    out.append(": ");
    append_subject_name(out.buffer(), finding.subject);
    out.append(": ");
    shown_text(out.buffer(), finding.message);
    out.append(" [");
    out.append(rule_info(finding.rule).id);
    out.append("]\n");
}

// SARIF results sit inside runs[0].results, which write_sarif_head leaves at six spaces, so items
// go at eight and the "]" at six; JSON's list is the document itself. Text and github get no
// JsonList at all.
std::optional<ListIndent> findings_indent(Format format) {
    if (format == Format::sarif) return ListIndent{"        ", "      "};
    if (format == Format::json) return ListIndent{"  ", ""};
    return std::nullopt;
}

namespace {

#ifdef _WIN32
constexpr bool backslash_separates_paths = true;
#else
constexpr bool backslash_separates_paths = false;
#endif

// Written as the log's $schema by write_sarif_head.
constexpr std::string_view sarif_schema = "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json";

// A 64-bit number has at most 20 decimal digits, so the 24-byte buffer always holds it.
void append_number(std::string& out, std::uint64_t n) {
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, end);
}

}  // namespace

// Builds once what every finding of this file repeats, so that write only appends the parts that
// differ per finding.
CheckWriter::CheckWriter(Sink& out, const CheckTarget& target) : out_(out), target_(target) {
    const Format format = target.format;
    if (const std::optional<ListIndent> indent = findings_indent(format))
        list_.emplace(out, indent->item, indent->close, !target.piece);
    if (format == Format::json && target.project) project_utf8_ = ansi_to_utf8(*target.project, 65001);
    if (format == Format::sarif) {
        // Everything between a result's message and its region's offset is the project's.
        // Standard input has no URI, which a physical location needs: a logical location
        // names it, and its results have no region.
        if (target.standard_input) {
            // Closes the message string, the message object and the whole result, so sarif_result
            // appends nothing after it.
            file_location_ = "\"}, \"locations\": [{\"logicalLocations\": [{\"name\": \"standard input\", "
                             "\"kind\": \"module\"}]}]}";
        } else {
            // Ends open at the byteOffset value: sarif_result must append the offset, then
            // byteLength, then "}}}]}" in that order.
            file_location_ = "\"}, \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": ";
            json_string(file_location_, file_uri(target.file, backslash_separates_paths));
            file_location_ += "}, \"region\": {\"byteOffset\": ";
        }
    }
    if (format == Format::github) {
        // A path that is not UTF-8 still gives commands the runner reads.
        const std::string file = ansi_to_utf8(target.file, 65001);
        // The file is property-escaped, so a ":" or "," in the path cannot end the property. The
        // text ends inside title=, so github_command's rule id completes the title, e.g.
        // "title=kerno-lum RULE".
        file_location_ = "file=";
        github_property(file_location_, file);
        file_location_ += ",title=";
        github_property(file_location_, "kerno-lum ");
        // The Markdown cell is made only when summary rows are wanted, since only summary_row
        // reads it.
        if (target.summary) markdown_cell(summary_project_, file);
    }
}

void CheckWriter::write(const Finding& finding) {
    // Counted before the format is chosen, so every format feeds errors() and warnings(); any
    // level other than error counts as a warning.
    ++(finding.level == Level::error ? errors_ : warnings_);
    switch (target_.format) {
        case Format::text: write_finding_text(out_, target_.project, finding, target_.color); break;
        case Format::json: json_object(finding); break;
        case Format::sarif: sarif_result(finding); break;
        case Format::github: github_command(finding); break;
    }
}

// Text and github have no list, so nothing is closed for them.
void CheckWriter::end() {
    if (list_) list_->end();
}

void CheckWriter::json_object(const Finding& finding) {
    // list_ always exists here, because findings_indent gives JSON an indent; next() puts the
    // separator and indent before each object.
    list_->next();
    out_.put('{');
    if (target_.project) {
        out_.append("\"project\": ");
        json_string(out_.buffer(), project_utf8_);
        out_.append(", ");
    }
    out_.append("\"level\": ");
    json_string(out_.buffer(), level_name(finding.level));
    out_.append(", \"rule\": ");
    json_string(out_.buffer(), rule_info(finding.rule).id);
    out_.append(", \"field\": \"");
    append_subject_name(out_.buffer(), finding.subject);  // names need no escaping
    out_.append("\", \"message\": ");
    json_string(out_.buffer(), finding.message);
    out_.put('}');
}

// Falls back to the whole file, {0, layout.size}, when the project was not read, when the subject
// names the file itself, or when its span is not found. For example, a 4096-byte file gives {0,
// 4096}.
ByteSpan CheckWriter::region(const Finding& finding) const {
    const ByteSpan whole{0, target_.layout.size};
    if (!target_.record) return whole;
    // A cut file: the part it ends in, as far as it holds it.
    if (finding.rule == Rule::truncated_project) return target_.layout.cut;
    const Subject& subject = finding.subject;
    std::optional<ByteSpan> span;
    switch (subject.kind) {
        case Subject::Kind::field: span = field_span(*target_.record, target_.layout, subject.field); break;
        case Subject::Kind::resource: span = target_.record->resources.stored_span(subject.resource); break;
        case Subject::Kind::revision: span = revision_span(target_.layout); break;
        case Subject::Kind::file: break;
    }
    return span.value_or(whole);
}

void CheckWriter::sarif_result(const Finding& finding) {
    list_->next();
    std::string& text = out_.buffer();
    const RuleInfo& rule = rule_info(finding.rule);
    // ruleIndex points into the rules array that write_sarif_head writes from rule_table, so each
    // rule's enum value must equal its position there.
    text.append("{\"ruleId\": \"").append(rule.id).append("\", \"ruleIndex\": ");
    append_number(text, static_cast<std::uint64_t>(finding.rule));
    text.append(", \"level\": \"").append(level_name(finding.level)).append("\", \"message\": {\"text\": \"");
    // Goes inside the JSON string opened just above; file_location_ begins with the quote that
    // closes it.
    append_subject_name(text, finding.subject);  // names need no escaping
    text.append(": ");
    json_escaped(text, finding.message);
    text.append(file_location_);
    // For standard input, file_location_ has already ended the result and there is no region.
    if (!target_.standard_input) {
        const ByteSpan span = region(finding);
        append_number(text, span.offset);
        text.append(", \"byteLength\": ");
        append_number(text, span.length);
        text.append("}}}]}");
    }
    // Spilled only once the result is complete.
    out_.spill();
}

void CheckWriter::github_command(const Finding& finding) {
    // Rows need held to go into, so without it no summary rows are made.
    if (target_.summary && target_.held) summary_row(finding);
    // Errors go out at once; warnings wait for every project's errors.
    const bool held = finding.level == Level::warning && target_.held;
    // A held warning goes into the project's own string and is not spilled; finish_github appends
    // it after every project's errors.
    std::string& text = held ? target_.held->warnings : out_.buffer();
    // Gives e.g. "::warning file=PATH,title=kerno-lum RULE::field: message".
    text.append("::").append(level_name(finding.level)).append(" ").append(file_location_);
    github_property(text, rule_info(finding.rule).id);
    text.append("::");
    append_subject_name(text, finding.subject);
    text.append(": ");
    github_data(text, finding.message);
    text += '\n';
    if (!held) out_.spill();
}

// Errors' rows and warnings' rows are kept apart so that github_step_summary can list every error
// before any warning.
void CheckWriter::summary_row(const Finding& finding) {
    const bool error = finding.level == Level::error;
    std::string& row = error ? target_.held->error_rows : target_.held->warning_rows;
    row.append("| ").append(summary_project_).append(" | ").append(level_name(finding.level)).append(" | ").append(rule_info(finding.rule).id);
    row += " | ";
    append_subject_name(row, finding.subject);
    row += " | ";
    markdown_cell(row, finding.message);
    row += " |\n";
}

void write_sarif_head(Sink& out, const std::optional<AzurePipeline>& azure) {
    std::string& text = out.buffer();
    // Writes everything up to the value of "results", which the results' list supplies;
    // write_sarif_tail closes the run after it.
    text.append("{\n  \"$schema\": \"").append(sarif_schema).append("\",\n  \"version\": \"2.1.0\",\n  \"runs\": [\n    {\n");
    text.append("      \"automationDetails\": ");
    text.append(azure ? azure_automation_details(*azure) : "{\"id\": \"kerno-lum/check/\"}").append(",\n");
    text.append("      \"tool\": {\n        \"driver\": {\n          \"name\": \"kerno-lum\",\n");
    text.append("          \"fullName\": \"kerno-lum " KERNO_VERSION "\",\n");
    text.append("          \"version\": \"" KERNO_VERSION "\",\n");
    text.append("          \"informationUri\": ");
    json_string(text, KERNO_HOMEPAGE_URL);
    text.append(",\n          \"rules\": [");
    bool first = true;
    // Rules are written in rule_table order. first drops the comma before the first entry, so the
    // array is valid JSON.
    for (const RuleInfo& rule : rule_table) {
        text.append(first ? "\n" : ",\n").append("            {\"id\": \"").append(rule.id).append("\", \"name\": \"");
        text.append(rule_name(rule)).append("\", \"shortDescription\": {\"text\": ");
        json_string(text, rule.title);
        text.append("}, \"fullDescription\": {\"text\": ");
        json_string(text, rule.why);
        text.append("}, \"help\": {\"text\": ");
        json_string(text, rule.fix);
        text.append("}, \"defaultConfiguration\": {\"level\": \"").append(level_name(rule.level)).append("\"}}");
        first = false;
    }
    text.append("\n          ]\n        }\n      },\n      \"results\": ");
    out.spill();
}

// Closes the run object, the runs array and the root object opened by write_sarif_head.
void write_sarif_tail(Sink& out, bool standard_input) {
    if (standard_input) out.append(",\n      \"artifacts\": [{\"description\": {\"text\": \"standard input\"}}]");
    out.append("\n    }\n  ]\n}\n");
}

std::string file_uri(std::string_view path, bool backslash_separates) {
    std::string out;
    const auto separator = [&](char c) { return c == '/' || (backslash_separates && c == '\\'); };
    std::size_t i = 0;
    if (backslash_separates && path.size() >= 2 && separator(path[0]) && separator(path[1])) {
        out = "file:";  // a share: \\server\share\... is file://server/share/...
    } else if (backslash_separates && path.size() >= 2 && path[1] == ':' &&
               is_ascii_letter(path[0])) {
        out.append("file:///").append(path.substr(0, 2));
        if (path.size() > 2 && !separator(path[2])) out += '/';
        i = 2;
    } else if (!path.empty() && separator(path[0])) {
        out = "file://";
    }
    for (; i < path.size(); ++i) {
        const char c = path[i];
        if (separator(c)) {
            out += '/';
        } else if (is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            // Each other byte is encoded on its own, so a UTF-8 byte 0xC3 becomes "%C3" and a
            // space "%20".
            static constexpr char hex[] = "0123456789ABCDEF";
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

namespace {

// "%" itself is always escaped, so a "%0A" in the text cannot be read back as a newline; ":" and
// "," are escaped only in properties, where they separate properties from one another and from the
// data.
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

namespace {

// "1 project", "2 projects".
std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    // Only exactly 1 takes the singular: 0 gives "0 errors".
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// For example, (2, 1, 3) gives "2 errors, 1 warning in 3 projects".
std::string finding_counts(std::size_t errors, std::size_t warnings, std::size_t projects) {
    return counted(errors, "error", "errors") + ", " + counted(warnings, "warning", "warnings") + " in " +
           counted(projects, "project", "projects");
}

void write_github_notice(Sink& out, std::string_view counts) {
    std::string& text = out.buffer();
    text.append("::notice title=");
    github_property(text, "kerno-lum check");
    text.append("::");
    github_data(text, counts);
    text += '\n';
    out.spill();
}

std::string github_step_summary(const std::vector<GithubHeld>& projects, std::size_t errors, std::size_t warnings) {
    std::string out = "### kerno-lum check\n\n";
    // Without findings there is no table, only the line that says so with the count of projects.
    if (errors + warnings == 0)
        return out.append("No findings in ").append(counted(projects.size(), "project", "projects")).append(".\n\n");
    out.append(finding_counts(errors, warnings, projects.size()));
    out.append(".\n\n| project | level | rule | field | message |\n|---|---|---|---|---|\n");
    // All projects' error rows come first, then all warning rows, each in the order of the
    // projects.
    for (const GithubHeld& p : projects) out += p.error_rows;
    for (const GithubHeld& p : projects) out += p.warning_rows;
    return out += '\n';
}

// shown_text first turns the text into one escaped line; "&" is escaped as well, so that text
// which already looks like a character reference still shows as typed.
void markdown_cell(std::string& out, std::string_view utf8) {
    for (const char c : shown_text(utf8)) {
        switch (c) {
            case '|': out += "&#124;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            default: out += c;
        }
    }
}

}  // namespace kerno
