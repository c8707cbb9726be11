// The texts that `kerno-lum --generate KIND` writes: the man page and the shell completions,
// each made by walking the command and option tables.
#pragma once

#include <string>

#include "cli/options.h"

namespace kerno {

// The text of a kind of --generate (its choices are the --generate row's).
std::string generate_text(GenerateKind kind);

}  // namespace kerno
