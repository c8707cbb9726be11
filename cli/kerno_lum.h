// The kerno-lum command line: convert, show, copy-list, check and diff over the portable core.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/azure_pipeline.h"
#include "project/file_io.h"
#include "project/sink.h"

namespace kerno {

// What the platform's entry point supplies.
struct CliEnv {
    std::string default_apk_folder;  // UTF-8; the settings file's value on Windows
    std::string program_folder;      // UTF-8, with its trailing separator; empty when unknown
    unsigned codepage = 1252;        // the system's ANSI code page
    // A guess (the folder of the running program off Windows): convert says which folder
    // went into the script unless --program-folder is given.
    bool program_folder_guessed = false;
    // Reads all of standard input, for the PROJECT "-"; false with the reason on failure.
    std::function<bool(std::string& bytes, std::string& reason)> read_stdin;
    // Standard input as a project of convert (identify_standard_input): a target that is
    // the file it reads is refused. Unset: no identity.
    std::function<ProjectIdentity(const std::string& name)> identify_stdin;
    bool stdin_is_terminal = false;   // then "-" is refused instead of waiting for typing
    bool stdout_is_terminal = false;  // colour goes to terminals only
    bool stderr_is_terminal = false;
    bool no_color = false;            // NO_COLOR is set and not empty
    bool dumb_terminal = false;       // TERM is "dumb": a terminal that shows no colour
    // GITHUB_STEP_SUMMARY: the file that check --format github appends its table to; empty
    // when not set.
    std::string step_summary;
    // Inside an Azure Pipelines build (TF_BUILD and the build's variables): its identity,
    // which check --format sarif gives as the run's automationDetails.
    std::optional<AzurePipeline> azure_pipeline;
    std::string program_folder_problem;  // why program_folder is unknown
};

// Runs one command (or --help, --version, --generate KIND). args are UTF-8 and exclude the
// program name. Standard output and
// error go to out and err (UTF-8) as they are made; out is flushed before the return, and a
// failed write to it is reported on err ("kerno-lum: write error: REASON", status 1; for
// diff 2). The result is the exit status: 0 success, 1 refused project, failed write or a
// check that found an error, 2 usage error (one line and a pointer to --help; with several
// projects the worst of them); diff: 0 the same, 1 different, 2 trouble (a refused file, a
// failed write, a usage error).
int run_kerno_lum(const std::vector<std::string>& args, const CliEnv& env, Sink& out, Sink& err);

// A destination for a sink: the stream, flushed after every piece so that each failure
// (a full disk, a closed pipe) shows at the write that met it.
Sink::Drain stream_drain(std::FILE* stream);

}  // namespace kerno
