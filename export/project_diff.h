// The differences between two projects, field by field, values as `show` prints them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/project.h"

namespace kerno {

// One field whose value differs. field is a name as `show` prints it ("resources[N]",
// 1-based, for a resource entry); a side without such an entry has no value.
struct FieldChange {
    std::string field;
    std::optional<std::string> old_value;  // UTF-8
    std::optional<std::string> new_value;
};

// Every field that differs, in the order `show` prints them: file_tag, revision, the
// fields of the two blocks, then the resources by position. Unless show_secrets, a secret
// field's values are hidden_value's words, and a change between two set values shows as
// "(set, hidden)" -> "(changed, hidden)": that it changed, not to what.
std::vector<FieldChange> diff_projects(const Project& a, const Project& b, unsigned codepage, bool show_secrets = true);

}  // namespace kerno
