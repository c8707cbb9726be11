// A field's value as text, as `kerno-lum show` prints it, and back: the one place that
// turns record values into shown text and shown text into record values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/project.h"

namespace kerno {

// The value of a field as shown: a text in UTF-8, a number in decimal, the permissions
// as 21 numbers separated by single spaces.
std::string field_text(const Project& p, Field f, unsigned codepage);
// A field whose value is printed only when asked for: the certificate password.
bool is_secret_field(Field f);
// A secret value as printed when hidden: "(empty)" or "(set, hidden)".
std::string_view hidden_value(std::string_view value);

// A resource entry as shown: its SD-card flag character followed by its path, UTF-8.
std::string resource_text(std::string_view entry, unsigned codepage);

// One "FIELD=VALUE" override, checked and converted, ready to go into any record.
struct FieldSetting {
    Field field = Field::app_name;
    std::string text;                   // text fields: the value in the code page
    std::vector<std::int32_t> numbers;  // integers and flags: one; permissions: 21
};

// Why a "FIELD=VALUE" cannot be taken: the field as given and, for a value the field
// cannot hold, what it takes. The caller words the message in its own terms.
struct SettingProblem {
    enum class Kind {
        none,
        not_an_assignment,  // no "=": name holds the whole text
        unknown_field,      // name is no field of the record
        fixed_field,        // name is a field of the file that no setting changes
        bad_value,          // detail says what the field takes, or what is wrong
    };
    Kind kind = Kind::none;
    std::string name;
    std::string detail;
    explicit operator bool() const { return kind != Kind::none; }
};

// Reads "FIELD=VALUE" with VALUE written as field_text shows it (texts in UTF-8). On a
// problem (no "=", a field that is unknown or cannot be set, a value the field cannot
// hold) says which, naming the field and the limit.
SettingProblem parse_field_setting(std::string_view assignment, unsigned codepage, FieldSetting& setting);

// Puts the value into the record as if the project file had held it.
void apply_field_setting(Project& p, const FieldSetting& setting);

}  // namespace kerno
