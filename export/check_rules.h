// The check's rules: a stable id for every kind of finding, with its title, why it matters,
// how to fix it and its level; the program, its SARIF output and docs/checks.md read them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kerno {

enum class Level { warning, error };

std::string_view level_name(Level level);

// In the order of rule_table and of docs/checks.md.
enum class Rule : unsigned char {
    unreadable_project,
    unknown_revision,
    xml_control_character,
    empty_required_text,
    empty_app_folder,
    invalid_package_name,
    missing_source,
    empty_resource,
    certificate_without_password,
    splash_image_extension,
    invalid_version_code,
    invalid_colour,
    value_outside_list,
    truncated_project,
    unreadable_source,
    flag_not_one,
};

struct RuleInfo {
    Rule rule;
    std::string_view id;     // lower-case words joined by "-"; never changes once published
    std::string_view title;  // one line, no full stop
    std::string_view why;    // why it matters, in sentences
    std::string_view fix;    // how to fix it, in sentences
    Level level;
};

extern const std::array<RuleInfo, 16> rule_table;

const RuleInfo& rule_info(Rule rule);

// The id's words capitalised and joined: "missing-source" is "MissingSource".
std::string rule_name(const RuleInfo& rule);

// The rules as a Markdown table (rule, level, title), as the README lists them.
std::string rules_markdown_table();
// docs/checks.md: the table, then each rule with why it matters and how to fix it.
std::string rules_markdown_document();

}  // namespace kerno
