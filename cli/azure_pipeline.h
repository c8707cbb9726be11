// The identity of an Azure Pipelines build, read from the variables the agent sets, as
// SARIF's run.automationDetails carries it for Azure DevOps' code scanning.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kerno {

// What names the run: the organisation, the project, the pipeline (its definition's id and
// name), the job's phase (its id, a GUID, and name), the branch ("refs/..."), the build's id.
struct AzurePipeline {
    std::string organization, project, definition_id, definition_name, phase_id, phase_name, branch, build_id;
};

// An environment variable's value (UTF-8), or nothing when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The build's identity when TF_BUILD is "True" (any case) and every variable it needs holds
// a usable value: the organisation from the last part of SYSTEM_COLLECTIONURI's path (or
// SYSTEM_TEAMFOUNDATIONCOLLECTIONURI; a host <org>.visualstudio.com without a path gives
// <org>), the project SYSTEM_TEAMPROJECTID (else SYSTEM_TEAMPROJECT), the definition
// BUILD_DEFINITIONID (else SYSTEM_DEFINITIONID, a positive number) and
// BUILD_DEFINITIONNAME, the phase SYSTEM_PHASEID (else SYSTEM_JOBID, a GUID) and
// SYSTEM_PHASENAME (else SYSTEM_JOBNAME), BUILD_SOURCEBRANCH ("refs/heads/" put before a
// bare branch name), BUILD_BUILDID (a positive number). Otherwise nothing: a log that half
// names a build would be refused by the service that reads it.
std::optional<AzurePipeline> azure_pipeline(const EnvLookup& lookup);

// SARIF's automationDetails of that run, on one line: "azuredevops/pipeline/build/ORG/
// PROJECT/DEFINITION/PHASE/BRANCH/BUILD" as its id and the four azuredevops/pipeline/build/*
// properties, every value a JSON string.
std::string azure_automation_details(const AzurePipeline& pipeline);

}  // namespace kerno
