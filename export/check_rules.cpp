// The rule table of the check and the Markdown made from it.
#include "export/check_rules.h"

#include "project/ascii.h"

namespace kerno {

// One entry per Rule: its id, title, explanation, remedy and level. rule_info looks an entry up by
// the Rule's numeric value, so entry i must describe the Rule whose value is i. The static_assert
// below enforces this. A new rule therefore needs its enumerator and its entry at the same
// position, and the 16 in the array type has to grow with the entry count. The ids feed the
// Markdown document, and rule_name turns them into CamelCase names.
constexpr std::array<RuleInfo, 16> rule_table = {{
    {Rule::unreadable_project, "unreadable-project", "The project file cannot be read",
     "The file cannot be opened, or it is not a Kerno APK project: it is shorter than its header and revision "
     "call for. Nothing in it can be checked and no build script can be written from it.",
     "Check the path and the file's permissions, and that the file is a project saved by the packager; a file cut "
     "short by a failed copy has to be copied again.",
     Level::error},
    {Rule::unknown_revision, "unknown-revision", "The settings revision is not 1, 2 or 3",
     "The settings lie behind the resource list in a layout that the revision byte names. For another revision "
     "(a file cut before its settings, or a packager this program does not know) the settings are not read and "
     "every setting takes its default, so the app would be built from defaults.",
     "Open and save the project with the packager, or restore the whole file if it was cut short.",
     Level::warning},
    {Rule::xml_control_character, "xml-control-character", "A text holds a control character that XML cannot carry",
     "The build script is XML 1.0, which cannot hold a control character other than tab, line feed and carriage "
     "return: the build tool refuses a script that holds one.",
     "Remove the character from the field named (it often comes with pasted text); the message names the first "
     "one, as U+XXXX (of every field but the certificate password, whose characters are never told).",
     Level::error},
    {Rule::empty_required_text, "empty-required-text", "A required text is empty",
     "The app's name, its main program and its version name are needed by the build: an empty one makes the "
     "build fail or the app nameless.",
     "Fill in the field in the packager, or give it with --set FIELD=VALUE.", Level::error},
    {Rule::empty_app_folder, "empty-app-folder", "The app folder is empty",
     "Resources are copied into the app folder inside the app's assets. Without one, asset paths start at the "
     "assets folder's root and can collide with the app's other assets.",
     "Set an app folder, usually the app's name in lower case.", Level::warning},
    {Rule::invalid_package_name, "invalid-package-name", "The package name is not an Android application id",
     "Android takes only application ids of two or more dot-separated segments, each a letter followed by "
     "letters, digits or underscores; the build fails on any other.",
     "Use a reversed domain name such as com.example.app.", Level::error},
    {Rule::missing_source, "missing-source", "A file that the build copies is missing",
     "The build tool copies the main program, every resource file, the icon, the displayed splash image and the "
     "certificate; relative paths are resolved inside the APK folder. A missing one makes the build fail.",
     "Put the file where the path says, correct the path, or name the right APK folder with --apk-folder.",
     Level::error},
    {Rule::empty_resource, "empty-resource", "A resource entry is empty",
     "An entry without a path names nothing to copy, and the build's copy step fails on it; a project file cut "
     "short leaves its last entries empty.",
     "Remove the entry in the packager, or restore the whole project file.", Level::error},
    {Rule::certificate_without_password, "certificate-without-password", "A certificate is set without its password",
     "The app is signed with the certificate's keystore, which needs its password: without one, signing fails.",
     "Enter the keystore's password in the packager, or clear the certificate.", Level::warning},
    {Rule::splash_image_extension, "splash-image-extension", "The splash image's extension is not three letters",
     "The build copies the splash image as \"splash.\" followed by the last three characters of its name, so "
     "\"title.jpeg\" becomes \"splash.peg\", which is not a picture's name.",
     "Give the image a three-letter extension such as .jpg or .png.", Level::warning},
    {Rule::invalid_version_code, "invalid-version-code", "The version code is not a whole number from 1 to 2100000000",
     "Android's version code is a whole number from 1 to 2100000000, and the build fails on any other, an empty "
     "one too (as an unset build number in a pipeline gives).",
     "Set a whole number, in a pipeline with --set version_code=${BUILD_NUMBER:?}, which stops when the number is "
     "not set.",
     Level::error},
    {Rule::invalid_colour, "invalid-colour", "A colour is not in its form",
     "With the advanced settings on, the splash colour is written as RRGGBB and the console colours as "
     "0xAARRGGBB, in hexadecimal digits; another form gives the app a wrong colour or none.",
     "Write the colour in its form, such as FFFFFF or 0xff000000.", Level::warning},
    {Rule::value_outside_list, "value-outside-list", "A setting is outside its list of values",
     "With the advanced settings on, the console's font size and font type and the screen orientation are "
     "numbers from their lists; a value outside them reaches the app as it is, which does not expect it.",
     "Choose one of the listed values in the packager.", Level::warning},
    {Rule::truncated_project, "truncated-project", "The project file ends before its settings end",
     "The file is shorter than the layout it names: its resource entries as their lengths say, the revision byte "
     "and the settings of its revision. It still loads, as the packager's files always have, but the bytes it "
     "lacks read as zeros: entries behind the cut are empty and the settings there take zero values (empty "
     "colours, sizes of 0), so a build from it is not the app that was saved.",
     "Restore the whole project file (a copy or a download was cut short), or open and save it with the packager.",
     Level::error},
    {Rule::unreadable_source, "unreadable-source", "A file that the build copies cannot be looked up",
     "Looking the file up failed for another reason than its absence: a folder of the path that cannot be "
     "searched, a file where the path has a folder, an I/O error. Whether the file is there cannot be told, and "
     "the build tool, which meets the same failure, cannot copy it.",
     "Give the account that runs the check and the build access to every folder of the path, correct the path, or "
     "repair the disk; the message names the system's reason.",
     Level::error},
    {Rule::flag_not_one, "flag-not-one", "A setting is ticked in the window but left out of the build script",
     "The window ticks a check box for any value but 0, while the build script writes a permission, and with the "
     "advanced settings the start at boot (its RECEIVE_BOOT_COMPLETED permission), only when its flag is exactly 1. "
     "A flag of another value, as another program or an edit may leave, looks set in the window and is missing "
     "from the built app.",
     "Untick and tick the box again in the packager and save the project, or set the flag to 1 or 0 with --set "
     "(permissions takes all 21 flags).",
     Level::warning},
}};

namespace {

// Walks every entry and compares the numeric value of its rule with its index. It returns false at
// the first mismatch and true when all agree. Being constexpr, it runs during compilation.
constexpr bool rule_table_in_order() {
    // Counts from 0 up to the array size, so every slot is checked, including any slot left
    // value-initialized by a short initializer list.
    for (std::size_t i = 0; i < rule_table.size(); ++i)
        if (static_cast<std::size_t>(rule_table[i].rule) != i) return false;
    // Reached only when each of the entries sits at its own index, so rule_info(r).rule == r holds
    // for every valid r.
    return true;
}
// A misordered or misplaced entry stops the build here, instead of making rule_info silently
// return another rule's texts at run time.
static_assert(rule_table_in_order(), "rule_table is not in the order of Rule");

}  // namespace

// Any level other than error gives "warning". The returned views point at string literals, so they
// stay valid for the whole run.
std::string_view level_name(Level level) { return level == Level::error ? "error" : "warning"; }

// Constant-time lookup by the Rule's value, relying on the ordering proven above. The precondition
// is that the value is below the table size, 16; the lookup itself does not check it.
const RuleInfo& rule_info(Rule rule) { return rule_table[static_cast<std::size_t>(rule)]; }

// Turns a hyphenated id into CamelCase by dropping each hyphen and upper-casing the character
// after it and the first character. For example, "missing-source" gives "MissingSource" and
// "xml-control-character" gives "XmlControlCharacter". Several hyphens in a row collapse into one
// word break. A trailing hyphen adds nothing, and an empty id gives an empty name.
std::string rule_name(const RuleInfo& rule) {
    std::string name;
    // Starts true so the id's first character is capitalised as well.
    bool word_start = true;
    for (const char c : rule.id) {
        // A hyphen only marks the next character as a word start and is never copied into the
        // name.
        if (c == '-') {
            word_start = true;
            continue;
        }
        // upper_ascii is applied only at word starts. Every other character is copied unchanged,
        // so an id holding capitals would keep them.
        name += word_start ? upper_ascii(c) : c;
        word_start = false;
    }
    return name;
}

// Emits the Markdown header and separator rows, then one row per rule in table order, that is, in
// Rule order. Each row holds the id in backticks, the level name and the title. Titles go in as
// they are, so a title containing '|' would split its cell; none in the table does.
std::string rules_markdown_table() {
    std::string out = "| rule | level | finds |\n|---|---|---|\n";
    for (const RuleInfo& r : rule_table)
        out.append("| `").append(r.id).append("` | ").append(level_name(r.level)).append(" | ").append(r.title).append(" |\n");
    return out;
}

// Builds the complete rules document: a fixed introduction, then the summary table, then one
// section per rule in table order. The result depends only on rule_table and these literals, so
// any edit to a rule's texts or level changes the generated document.
std::string rules_markdown_document() {
    std::string out =
        "# kerno-lum check: rules\n\n"
        "Every finding of `kerno-lum check` names its rule: the `[RULE]` that ends its text line, the `rule`\n"
        "member of `--json`, the `ruleId` of `--format sarif`, the title of `--format github`. The ids do\n"
        "not change. Errors make `check` exit 1; warnings do too with `--strict`.\n\n"
        "This file is made from the program's rule table (`export/check_rules.cpp`) by\n"
        "`build/native/make_checks_doc docs/checks.md`; a test checks that the two agree.\n\n";
    // The summary table follows the introduction's blank line, so the Markdown parser sees it as a
    // separate block.
    out += rules_markdown_table();
    for (const RuleInfo& r : rule_table) {
        // Each section starts with a blank line so the heading is not joined to the previous
        // paragraph. The heading is the id in backticks, matching the ids shown in the table.
        out.append("\n## `").append(r.id).append("`\n\n");
        // The title is followed by the level name in parentheses, for example "A resource entry is
        // empty (error)".
        out.append(r.title).append(" (").append(level_name(r.level)).append(")\n\n");
        // The explanation and the remedy form one paragraph joined by a single space, so each
        // explanation must end with its own full stop to read correctly.
        out.append(r.why).append(" ").append(r.fix).append("\n");
    }
    return out;
}

}  // namespace kerno
