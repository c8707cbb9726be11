// Field values to shown text and back, over the record's field table.
#include "export/field_text.h"

#include <charconv>

#include "export/value_text.h"
#include "project/text.h"

namespace kerno {

// Text fields are converted from the code page to UTF-8, the permissions array becomes
// PERMISSION_COUNT numbers, and every other kind is printed as the decimal of get_int.
std::string field_text(const Project& p, Field f, unsigned codepage) {
    const FieldInfo& info = field_info(f);
    if (info.kind == FieldKind::text) return ansi_to_utf8(get_text(p, f), codepage);
    if (info.kind != FieldKind::flag_array) return std::to_string(get_int(p, f));
    std::string out;
    for (int i = 0; i < PERMISSION_COUNT; ++i) {
        // A space goes before each number but the first, so the line has no leading or trailing
        // space and parse_permissions reads it back unchanged.
        if (i) out += ' ';
        out += std::to_string(get_permission(p, i));
    }
    return out;
}

bool is_secret_field(Field f) { return f == Field::certificate_password; }

std::string_view hidden_value(std::string_view value) { return value.empty() ? "(empty)" : "(set, hidden)"; }

std::string resource_text(std::string_view entry, unsigned codepage) { return ansi_to_utf8(entry, codepage); }

namespace {

const FieldInfo* find_field(std::string_view name) {
    for (const FieldInfo& f : field_table)
        if (f.name == name) return &f;
    return nullptr;
}

// Succeeds only when from_chars consumes the whole text: "12a" stops at 'a' and fails, a leading
// '+' or space fails, and a value beyond int32 fails with result_out_of_range.
bool parse_int32(std::string_view text, std::int32_t& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// The first character of the UTF-8 text that the code page cannot hold on its own.
std::string first_unheld_character(std::string_view utf8, unsigned codepage) {
    std::string ansi;
    while (!utf8.empty()) {
        std::size_t n = 0;
        const char32_t cp = first_code_point(utf8, n);
        if (!utf8_to_ansi(utf8.substr(0, n), codepage, ansi)) return code_point_name(cp);
        utf8.remove_prefix(n);
    }
    return {};
}

// What is wrong with a text value for the field, or empty.
std::string parse_text(const FieldInfo& f, std::string_view value, unsigned codepage, std::string& ansi) {
    if (!is_utf8(value)) return "the value is not UTF-8";
    if (value.find('\0') != std::string_view::npos) return "a text cannot hold U+0000";
    if (!utf8_to_ansi(value, codepage, ansi)) {
        const std::string ch = first_unheld_character(value, codepage);
        return "code page " + std::to_string(codepage) + " cannot hold " +
               (ch.empty() ? std::string("this text") : "the character " + ch);
    }
    // The field's size keeps one byte back, so a field of size 32 takes at most 31 converted
    // bytes; the limit counts code-page bytes, not UTF-8 bytes.
    const std::size_t limit = f.size - 1u;
    if (ansi.size() > limit)
        return "at most " + std::to_string(limit) + " bytes in code page " + std::to_string(codepage) +
               ", the value has " + std::to_string(ansi.size());
    return {};
}

// The 21 permission numbers, or what they must be.
std::string parse_permissions(std::string_view value, std::vector<std::int32_t>& numbers) {
    // The same message answers both a token that is not an int32 and a wrong count of numbers.
    const std::string problem = std::to_string(PERMISSION_COUNT) +
                                " whole numbers from -2147483648 to 2147483647, separated by spaces";
    numbers.clear();
    std::size_t at = 0;
    // Runs of spaces are skipped, so "1  2 " gives two tokens, while a tab stays inside a token
    // and makes it fail.
    while (at < value.size()) {
        if (value[at] == ' ') {
            ++at;
            continue;
        }
        // find gives npos after the last token, and min clamps that to the text's end.
        const std::size_t end = std::min(value.find(' ', at), value.size());
        std::int32_t n = 0;
        if (!parse_int32(value.substr(at, end - at), n)) return problem;
        numbers.push_back(n);
        at = end;
    }
    return numbers.size() == PERMISSION_COUNT ? std::string() : problem;
}

SettingProblem problem_of(SettingProblem::Kind kind, std::string_view name, std::string detail = {}) {
    return SettingProblem{kind, std::string(name), std::move(detail)};
}

}  // namespace

SettingProblem parse_field_setting(std::string_view assignment, unsigned codepage, FieldSetting& setting) {
    using Kind = SettingProblem::Kind;
    const std::size_t eq = assignment.find('=');
    // Name is everything before the first '=', so "app_name=a=b" gives the value "a=b".
    if (eq == std::string_view::npos) return problem_of(Kind::not_an_assignment, assignment);
    const std::string_view name = assignment.substr(0, eq);
    const std::string_view value = assignment.substr(eq + 1);
    const FieldInfo* f = find_field(name);
    if (!f) {
        // Names that belong to the file but have no settable entry in field_table get fixed_field
        // rather than unknown_field.
        if (name == "file_tag" || name == "revision" || name == "resources" || name.starts_with("resources["))
            return problem_of(Kind::fixed_field, name);
        return problem_of(Kind::unknown_field, name);
    }
    // The setting is reset only once the field is known, so on the earlier problems the caller's
    // setting keeps its contents.
    setting = FieldSetting{};
    setting.field = f->field;
    std::string detail;
    if (f->kind == FieldKind::text) {
        detail = parse_text(*f, value, codepage, setting.text);
    } else if (f->kind == FieldKind::flag_array) {
        detail = parse_permissions(value, setting.numbers);
    } else {
        std::int32_t n = 0;
        if (parse_int32(value, n)) setting.numbers = {n};
        else detail = "a whole number from -2147483648 to 2147483647, not " + std::string(value);
    }
    if (detail.empty()) return {};
    return problem_of(Kind::bad_value, name, std::move(detail));
}

// Expects a setting that parse_field_setting accepted: numbers holds PERMISSION_COUNT entries for
// the permissions and one for integer fields, and neither is checked here.
void apply_field_setting(Project& p, const FieldSetting& setting) {
    const FieldKind kind = field_info(setting.field).kind;
    if (kind == FieldKind::text) {
        set_text(p, setting.field, setting.text);
    } else if (kind == FieldKind::flag_array) {
        for (int i = 0; i < PERMISSION_COUNT; ++i) set_permission(p, i, setting.numbers[static_cast<std::size_t>(i)]);
    } else {
        set_int(p, setting.field, setting.numbers[0]);
    }
}

}  // namespace kerno
