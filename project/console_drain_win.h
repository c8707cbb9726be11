// A Windows console as the destination of a sink: the UTF-8 output written as UTF-16, so
// every character shows whatever the console's code page.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "project/sink.h"

namespace kerno {

// The console drain's step over one piece of output: held (the first bytes of a character
// that the earlier pieces left unfinished) and piece, as UTF-16 up to the last character
// they finish. The bytes of a character that piece leaves unfinished stay in held for the
// next piece.
std::wstring whole_characters(std::string& held, std::string_view piece);

// Writes each piece to the console through WriteConsoleW, a character cut at a piece's end
// held back until the next piece finishes it; every write is checked.
Sink::Drain console_drain(HANDLE console);

}  // namespace kerno
