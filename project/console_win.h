// The console drain's former header name, for the includes that still use it; the
// declarations are in project/console_drain_win.h.
#pragma once

#include "project/console_drain_win.h"
