// Field-by-field comparison of two records through their shown values.
#include "export/project_diff.h"

#include <algorithm>

#include "export/field_text.h"

namespace kerno {

std::vector<FieldChange> diff_projects(const Project& a, const Project& b, unsigned codepage, bool show_secrets) {
    std::vector<FieldChange> changes;
    // Records a change only when the two texts differ, so equal fields (and equal hidden words)
    // add nothing.
    const auto compare = [&](std::string name, std::string old_value, std::string new_value) {
        if (old_value != new_value) changes.push_back({std::move(name), std::move(old_value), std::move(new_value)});
    };
    compare("file_tag", std::to_string(a.file_tag), std::to_string(b.file_tag));
    compare("revision", std::to_string(a.revision), std::to_string(b.revision));
    for (const FieldInfo& f : field_table) {
        std::string old_value = field_text(a, f.field, codepage), new_value = field_text(b, f.field, codepage);
        // Only a secret that differs is hidden; equal secrets reach compare unchanged and are
        // dropped. Between two set values, e.g. "x" -> "y", the new side becomes "(changed,
        // hidden)".
        if (!show_secrets && is_secret_field(f.field) && old_value != new_value) {
            const bool both_set = !old_value.empty() && !new_value.empty();
            old_value = hidden_value(old_value);
            new_value = both_set ? "(changed, hidden)" : std::string(hidden_value(new_value));
        }
        compare(std::string(f.name), std::move(old_value), std::move(new_value));
    }
    // Positions run to the longer list; with 2 and 3 entries, "resources[3]" is pushed with no old
    // value, bypassing compare.
    const std::size_t n = std::max(a.resources.size(), b.resources.size());
    for (std::size_t i = 0; i < n; ++i) {
        std::string name = "resources[" + std::to_string(i + 1) + "]";
        if (i >= a.resources.size()) {
            changes.push_back({std::move(name), std::nullopt, resource_text(b.resources[i], codepage)});
        } else if (i >= b.resources.size()) {
            changes.push_back({std::move(name), resource_text(a.resources[i], codepage), std::nullopt});
        } else if (a.resources[i] != b.resources[i]) {
            compare(std::move(name), resource_text(a.resources[i], codepage), resource_text(b.resources[i], codepage));
        }
    }
    return changes;
}

}  // namespace kerno
