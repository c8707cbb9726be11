// The kerno-lum command line: convert, show, copy-list, check and diff over the portable core.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "project/sink.h"

namespace kerno {

// What the platform's entry point supplies.
struct CliEnv {
    std::string default_apk_folder;  // UTF-8; the settings file's value on Windows
    std::string program_folder;      // UTF-8, with its trailing separator; empty when unknown
    unsigned codepage = 1252;        // the system's ANSI code page
    std::string program_folder_problem;  // why program_folder is unknown
};

// Runs one command. args are UTF-8 and exclude the program name. Standard output and
// error go to out and err (UTF-8) as they are made; out is flushed before the return, and a
// failed write to it is reported on err ("kerno-lum: write error: REASON", status 1). The
// result is the exit status: 0 success, 1 refused project, failed write or a check that
// found an error, 2 usage error (with several projects the worst of them); diff: 0 the
// same, 1 different, 2 trouble.
int run_kerno_lum(const std::vector<std::string>& args, const CliEnv& env, Sink& out, Sink& err);

// A destination for a sink: the stream, flushed after every piece so that each failure
// (a full disk, a closed pipe) shows at the write that met it.
Sink::Drain stream_drain(std::FILE* stream);

}  // namespace kerno
