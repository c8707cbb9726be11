// The modal things that need a person: the file-open dialog and message boxes, called
// through the session's Dialogs, where tests put their own answers.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>

namespace kerno {

// What the file-open dialog is asked for; texts are UTF-8 (shown through the wide API).
struct OpenFileRequest {
    HWND owner = nullptr;
    std::string title;
    std::string initial_folder;
    std::string filter_name;
    std::string filter_pattern;
    DWORD flags = 0;
    int offset_x = 0;  // the dialog's top-left corner this far right of the owner's, same height
};

// A message box as shown; texts are UTF-8 (shown through the wide API).
struct MessageRequest {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT style = 0;
};

// The platform's file-open dialog: the chosen file's full path (UTF-8, any length the
// dialog takes), or nothing when the dialog was cancelled.
std::optional<std::string> platform_open_file(const OpenFileRequest& request);
// The platform's message box; returns the button that closed it.
int platform_message(const MessageRequest& request);

// How a session asks a person: the platform's dialogs unless something else is put in
// their place (tests answer them).
struct Dialogs {
    std::function<std::optional<std::string>(const OpenFileRequest&)> open_file = platform_open_file;
    std::function<int(const MessageRequest&)> message = platform_message;
};

}  // namespace kerno
