// kerno-lum's five commands, the handlers of the command table (cli/commands.cpp), and the
// message line that they and the entry (cli/kerno_lum.cpp) write on standard error.
#pragma once

#include <string>
#include <string_view>

#include "cli/options.h"
#include "project/sink.h"

namespace kerno {

int run_convert(const Call& call, Sink& out, Sink& err);
int run_show(const Call& call, Sink& out, Sink& err);
int run_copy_list(const Call& call, Sink& out, Sink& err);
int run_check(const Call& call, Sink& out, Sink& err);
int run_diff(const Call& call, Sink& out, Sink& err);

// "kerno-lum: " before a message, bold on a terminal.
std::string message_prefix(bool color);
// A message on standard error: one line whatever it quotes (a project's text, a path), with
// control characters shown escaped.
void say(bool color, Sink& err, std::string_view message);

}  // namespace kerno
