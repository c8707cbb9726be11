// The two export commands of the window: the build script beside the project file, and the
// resource copy list on the clipboard.
#include <string>

#include "export/build_script.h"
#include "export/convert.h"
#include "project/ascii.h"
#include "project/file_io.h"
#include "project/program_win.h"
#include "project/text.h"
#include "ui/controls.h"
#include "view/dialogs_win.h"
#include "view/file_stamp_win.h"
#include "view/view_win.h"

namespace kerno {

void convert_command(HWND dialog, Session& session) {
    if (session.project_file.empty()) return;  // nothing loaded (the button is disabled then)
    // The script is that of what the file holds now: a file that changed since it was read
    // (written, replaced, gone) is read and shown again first. One that cannot be read now,
    // or that changes again while it is read, gets no script.
    if (full_stamp(session.project_file) != session.project_stamp &&
        (!read_project_file(dialog, session, session.project_path, ReadReason::changed) ||
         full_stamp(session.project_file) != session.project_stamp)) {
        session.dialogs.message({dialog,
                                 "The plexapk XML was not written:\r\r" + session.project_file +
                                     "\r\rThe project file has changed since it was read and cannot be read now.",
                                 std::string(PRODUCT_NAME), MB_ICONERROR | MB_OK});
        return;
    }
    const std::string program_folder = program_folder_utf8();
    const ScriptContext context{session.apk_folder, session.permission_names, program_folder, system_codepage()};
    // Beside the file the reader opened (so never the chosen file); however the two are
    // spelled or linked (X.xml a link to X.lum) never over the project file; synced, so the
    // script survives a power cut once reported.
    const ProjectGuard project = make_project_guard({identify_project(session.project_file)});
    const ConvertOutcome done =
        convert_to_file(session.project, context, session.project_file, std::nullopt, project, true);
    if (done.end == ConvertEnd::written) {
        session.dialogs.message({dialog, "plexapk XML correctly produced:\r\r" + done.target, "kerno-apk-proj-reader",
                                 MB_OK | MB_ICONINFORMATION | MB_TASKMODAL});
        return;
    }
    // Never reported as success; an earlier script at that path is left intact.
    std::string reason = done.reason;
    if (done.end == ConvertEnd::guarded) reason[0] = upper_ascii(reason[0]);  // a sentence here: "It is the project file ..."
    if (!done.stray.empty()) reason += "\r\rA temporary file was left behind: " + done.stray;
    session.dialogs.message({dialog, "The plexapk XML could not be written:\r\r" + done.target + "\r\r" + reason,
                             std::string(PRODUCT_NAME), MB_ICONERROR | MB_OK});
}

void resource_list_command(HWND dialog, const Session& session) {
    put_on_clipboard_utf8(dialog, resource_copy_list(session.project, system_codepage()));
}

}  // namespace kerno
