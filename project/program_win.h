// The running program's own file: its folder and its name, worked out here only.
#pragma once

#include <string>

namespace kerno {

// The folder of the running program, UTF-8, with its trailing backslash.
std::string program_folder_utf8();
// The running program's file name without folder and extension (UTF-8).
std::string program_name();

}  // namespace kerno
