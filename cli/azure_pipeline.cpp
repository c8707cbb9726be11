// The identity of an Azure Pipelines build from its predefined variables, and SARIF's
// automationDetails that name it.
#include "cli/azure_pipeline.h"

#include <algorithm>

#include "cli/output_pieces.h"
#include "project/ascii.h"

namespace kerno {
namespace {

bool blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The first of the variables that is set and not blank; empty when none is.
std::string first_set(const EnvLookup& lookup, std::string_view name, std::string_view fallback = {}) {
    for (const std::string_view n : {name, fallback}) {
        if (n.empty()) continue;
        if (std::optional<std::string> value = lookup(n); value && !blank(*value)) return std::move(*value);
    }
    return {};
}

// A whole number from 1 to 2147483647, in decimal digits only.
bool positive_number(std::string_view text) {
    if (text.empty() || text.size() > 10 || text[0] == '0') return false;
    if (!std::all_of(text.begin(), text.end(), is_ascii_digit)) return false;
    return text.size() < 10 || text <= "2147483647";
}

// A GUID as 8-4-4-4-12 hex digits, not all zeros.
bool guid(std::string_view text) {
    if (text.size() != 36) return false;
    bool zero = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !is_ascii_hex(text[i])) return false;
        if (!dash && text[i] != '0') zero = false;
    }
    return !zero;
}

// The organisation of a collection URI: the last part of its path
// (https://dev.azure.com/ORG/, https://server/tfs/COLLECTION/), or without a path the first
// label of its host (https://ORG.visualstudio.com/). Empty when it has neither.
std::string organization(std::string_view uri) {
    const std::size_t scheme = uri.find("://");
    if (scheme == std::string_view::npos) return {};
    uri.remove_prefix(scheme + 3);
    const std::string_view host = uri.substr(0, uri.find('/'));
    std::string_view path = uri.substr(host.size());
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    if (!path.empty()) return std::string(path.substr(path.rfind('/') + 1));
    return std::string(host.substr(0, host.find('.')));
}

}  // namespace

std::optional<AzurePipeline> azure_pipeline(const EnvLookup& lookup) {
    const std::optional<std::string> tf_build = lookup("TF_BUILD");
    if (!tf_build || lower_ascii(*tf_build) != "true") return std::nullopt;
    AzurePipeline p;
    p.organization = organization(first_set(lookup, "SYSTEM_COLLECTIONURI", "SYSTEM_TEAMFOUNDATIONCOLLECTIONURI"));
    p.project = first_set(lookup, "SYSTEM_TEAMPROJECTID", "SYSTEM_TEAMPROJECT");
    p.definition_id = first_set(lookup, "BUILD_DEFINITIONID", "SYSTEM_DEFINITIONID");
    p.definition_name = first_set(lookup, "BUILD_DEFINITIONNAME");
    p.phase_id = first_set(lookup, "SYSTEM_PHASEID", "SYSTEM_JOBID");
    p.phase_name = first_set(lookup, "SYSTEM_PHASENAME", "SYSTEM_JOBNAME");
    p.branch = first_set(lookup, "BUILD_SOURCEBRANCH");
    p.build_id = first_set(lookup, "BUILD_BUILDID");
    if (p.organization.empty() || p.project.empty() || !positive_number(p.definition_id) || p.definition_name.empty() ||
        !guid(p.phase_id) || p.phase_name.empty() || p.branch.empty() || !positive_number(p.build_id))
        return std::nullopt;
    if (!p.branch.starts_with("refs/")) p.branch.insert(0, "refs/heads/");
    return p;
}

std::string azure_automation_details(const AzurePipeline& p) {
    constexpr std::string_view prefix = "azuredevops/pipeline/build/";
    std::string out = "{\"id\": \"";
    out += prefix;
    for (const std::string* part : {&p.organization, &p.project, &p.definition_id, &p.phase_id, &p.branch}) {
        json_escaped(out, *part);
        out += '/';
    }
    json_escaped(out, p.build_id);
    out += "\", \"properties\": {";
    const std::pair<std::string_view, const std::string*> properties[] = {
        {"buildDefinitionId", &p.definition_id},
        {"buildDefinitionName", &p.definition_name},
        {"phaseId", &p.phase_id},
        {"phaseName", &p.phase_name},
    };
    for (const auto& [name, value] : properties) {
        if (name != properties[0].first) out += ", ";
        out.append("\"").append(prefix).append(name).append("\": ");
        json_string(out, *value);
    }
    return out += "}}";
}

}  // namespace kerno
