// kerno-lum's five commands, the handlers of the command table.
#pragma once

#include "cli/options.h"
#include "project/sink.h"

namespace kerno {

int run_convert(const Call& call, Sink& out, Sink& err);
int run_show(const Call& call, Sink& out, Sink& err);
int run_copy_list(const Call& call, Sink& out, Sink& err);
int run_check(const Call& call, Sink& out, Sink& err);
int run_diff(const Call& call, Sink& out, Sink& err);

}  // namespace kerno
