// The texts that `kerno-lum --generate KIND` writes: the man page and the shell completions,
// each made by walking the command and option tables.
#pragma once

#include <string>
#include <string_view>

namespace kerno {

// The text of a kind of GENERATE_KINDS; empty for any other kind.
std::string generate_text(std::string_view kind);
// "man, complete-bash, ... or complete-powershell", for messages.
std::string generate_kinds();

}  // namespace kerno
