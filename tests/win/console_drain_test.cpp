// The console drain of kerno-lum's standard streams: a UTF-8 character cut at the end of a
// 1 MB piece is held back and written whole with the next piece.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "project/console_drain_win.h"
#include "project/sink.h"
#include "project/text_win.h"
#include "tests/win/win_support.h"

namespace kerno {
namespace {

// Characters of two, three and four bytes: e acute, the euro sign, a face (two UTF-16 units).
const std::string CHARACTERS[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};

TEST(ConsoleDrain, ACharacterCutAtAPieceEndWaitsForTheNextPiece) {
    for (const std::string& character : CHARACTERS)
        for (std::size_t cut = 1; cut < character.size(); ++cut) {
            SCOPED_TRACE(std::to_string(character.size()) + "-byte character cut after " + std::to_string(cut));
            // A full sink's piece that ends with the character's first bytes.
            std::string piece(Sink::CAPACITY - cut, 'a');
            piece += character.substr(0, cut);
            std::string held;
            const std::wstring first = whole_characters(held, piece);
            EXPECT_EQ(first.size(), Sink::CAPACITY - cut);
            EXPECT_EQ(first.find_first_not_of(L'a'), std::wstring::npos) << "a part of the cut character written";
            EXPECT_EQ(held, character.substr(0, cut));
            const std::wstring second = whole_characters(held, character.substr(cut) + "z");
            EXPECT_EQ(second, utf8_to_wide(character) + L"z");
            EXPECT_EQ(held, "");
        }
}

TEST(ConsoleDrain, ACharacterOverThreePiecesComesOutWithTheLast) {
    std::string held;
    EXPECT_EQ(whole_characters(held, "x\xF0"), L"x");
    EXPECT_EQ(whole_characters(held, "\x9F\x98"), L"");
    EXPECT_EQ(held, "\xF0\x9F\x98");
    EXPECT_EQ(whole_characters(held, "\x80"), L"\U0001F600");
    EXPECT_EQ(held, "");
    // Whole text passes straight through.
    EXPECT_EQ(whole_characters(held, "plain \xC3\xA9"), L"plain \u00E9");
    EXPECT_EQ(held, "");
}

TEST(ConsoleDrain, ASinkWritesACharacterCutAtItsMegabyteWholeOnAConsole) {
    const test::TestConsole console;
    ASSERT_NE(console.output, INVALID_HANDLE_VALUE) << GetLastError();
    Sink out(console_drain(console.output));
    // "П" (D0 9F) across the sink's 1 MB boundary: the first piece ends with D0.
    out.append(std::string(Sink::CAPACITY - 1, 'a') + "\xD0");
    out.append("\x9F" "b");
    ASSERT_TRUE(out.flush()) << out.reason();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console.output, &info));
    // The last three characters written, just before the cursor.
    const int end = info.dwCursorPosition.Y * info.dwSize.X + info.dwCursorPosition.X;
    ASSERT_GE(end, 3);
    EXPECT_EQ(console.read((end - 3) % info.dwSize.X, (end - 3) / info.dwSize.X, 3), L"a\u041Fb");
}

}  // namespace
}  // namespace kerno
