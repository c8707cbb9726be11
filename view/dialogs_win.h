// The modal things that need a person: the file-open dialog and message boxes. Tests answer
// them through the hooks instead of the platform dialogs.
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

// The chosen file's full path (UTF-8, any length the dialog takes), or nothing when the
// dialog was cancelled.
std::optional<std::string> ask_open_file(const OpenFileRequest& request);
// Shows a message box; returns the button that closed it.
int show_message(const MessageRequest& request);

// Test seams: while set, the hook answers in place of the platform dialog.
using OpenFileHook = std::function<std::optional<std::string>(const OpenFileRequest&)>;
using MessageHook = std::function<int(const MessageRequest&)>;
void set_open_file_hook(OpenFileHook hook);
void set_message_hook(MessageHook hook);

}  // namespace kerno
