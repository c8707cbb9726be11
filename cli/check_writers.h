// check's writers: its findings as text lines, a JSON list, SARIF results or GitHub workflow
// commands, written into a sink as they come; the SARIF log around the results; and the
// escapes they need (a file URI, GitHub's properties and data).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/azure_pipeline.h"
#include "cli/output_pieces.h"
#include "export/project_check.h"
#include "project/lum_reader.h"
#include "project/project.h"
#include "project/sink.h"

namespace kerno {

// One finding as a line of check's text form: "level: field: message [rule-id]", after
// "PATH: " when project is given (several projects); with color the level word red (error)
// or yellow (warning).
void write_finding_text(Sink& out, const std::string* project, const Finding& finding, bool color = false);

// The indents of the list of findings in the JSON and SARIF forms: its items, its "]";
// nothing for the forms of lines.
struct ListIndent {
    std::string_view item, close;
};
std::optional<ListIndent> findings_indent(Format format);

// What check's GitHub form holds back of one project until every project's errors are out:
// its warnings' commands, and its rows of the step summary's table (errors' and warnings'
// apart, in the same order as the commands).
struct GithubHeld {
    std::string warnings;
    std::string error_rows, warning_rows;
};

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
    GithubHeld* held = nullptr;  // github: where the warnings wait (without it they go out)
    bool summary = false;        // github: the rows of the step summary too (into held)
    bool standard_input = false;  // SARIF: the file is standard input, which has no URI (nor region)
};

// Writes check's findings of one project as they come, in the target's form: text lines,
// a JSON list of {"level", "rule", "field", "message"} (and "project"), the SARIF results
// (each with the region of the file's bytes that hold what it names, the whole file where
// the file does not hold it), or GitHub workflow commands.
class CheckWriter {
public:
    CheckWriter(Sink& out, const CheckTarget& target);
    void write(const Finding& finding);
    void end();  // closes the list of JSON and SARIF (unless a piece)
    std::size_t errors() const { return errors_; }
    std::size_t warnings() const { return warnings_; }

private:
    void json_object(const Finding& finding);
    void sarif_result(const Finding& finding);
    void github_command(const Finding& finding);
    void summary_row(const Finding& finding);
    ByteSpan region(const Finding& finding) const;

    Sink& out_;
    CheckTarget target_;
    std::optional<JsonList> list_;
    std::string project_utf8_;  // JSON's "project"
    // What every finding of the file repeats, made once: SARIF the text from the end of the
    // message to the region's offset (the artifact's URI within), or for standard input to
    // the end of the result; github the properties
    // before the rule, "file=PATH,title=kerno-lum ".
    std::string file_location_;
    std::string summary_project_;  // the step summary's project cell, escaped
    std::size_t errors_ = 0, warnings_ = 0;
};

// The SARIF log up to the list of results (the run's category, the tool, its version and
// every rule), and after it (with standard_input, the run's one artifact: standard input,
// which has no URI; its results name it as a logical location). The results go between.
// The category is "kerno-lum/check/", or inside an Azure Pipelines build (azure) the
// build's identity.
void write_sarif_head(Sink& out, const std::optional<AzurePipeline>& azure);
void write_sarif_tail(Sink& out, bool standard_input);

// The URI of a file path for SARIF: a relative path stays relative, an absolute one becomes
// a file: URI, every byte but letters, digits, "-._~" and "/" percent-encoded. With
// backslash_separates (Windows) "\" separates folders and "C:" starts an absolute path.
std::string file_uri(std::string_view path, bool backslash_separates);

// Escaping of GitHub workflow commands: a message ("%", CR, LF), a property (also ":", ",").
void github_data(std::string& out, std::string_view text);
void github_property(std::string& out, std::string_view text);

// "2 errors, 1 warning in 3 projects".
std::string finding_counts(std::size_t errors, std::size_t warnings, std::size_t projects);
// The GitHub form's last line: "::notice title=kerno-lum check::COUNTS".
void write_github_notice(Sink& out, std::string_view counts);
// What --format github appends to the step summary (GITHUB_STEP_SUMMARY): a heading, the
// counts, and a Markdown table of the findings, errors first, each group in the order of the
// projects; without findings one line that says so.
std::string github_step_summary(const std::vector<GithubHeld>& projects, std::size_t errors, std::size_t warnings);
// A table cell of Markdown: text shown escaped (one line), "|" and HTML's "<", ">", "&" as
// character references, so that no cell ends early or turns into markup.
void markdown_cell(std::string& out, std::string_view utf8);

}  // namespace kerno
