// The console drain: pieces of UTF-8 output, cut anywhere, written to a console as UTF-16.
#include "project/console_drain_win.h"

#include <algorithm>
#include <memory>

#include "project/text_win.h"

namespace kerno {
namespace {

// The bytes at the end of utf8 that begin a character the text does not finish.
std::size_t unfinished_tail(std::string_view utf8) {
    for (std::size_t i = 1; i <= std::min<std::size_t>(3, utf8.size()); ++i) {
        const auto b = static_cast<unsigned char>(utf8[utf8.size() - i]);
        if ((b & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > i ? i : 0;
    }
    return 0;
}

}  // namespace

std::wstring whole_characters(std::string& held, std::string_view piece) {
    held.append(piece);
    const std::size_t tail = unfinished_tail(held);
    const std::wstring wide = utf8_to_wide(std::string_view(held).substr(0, held.size() - tail));
    held.erase(0, held.size() - tail);
    return wide;
}

Sink::Drain console_drain(HANDLE console) {
    // A piece of output may end inside a character; its first bytes wait for the next piece.
    auto held = std::make_shared<std::string>();
    return [console, held](std::string_view bytes, std::string& reason) {
        const std::wstring wide = whole_characters(*held, bytes);
        std::size_t done = 0;
        while (done < wide.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
            DWORD put = 0;
            if (!WriteConsoleW(console, wide.data() + done, chunk, &put, nullptr) || put == 0) {
                reason = "the console refused the text (error " + std::to_string(GetLastError()) + ")";
                return false;
            }
            done += put;
        }
        return true;
    };
}

}  // namespace kerno
