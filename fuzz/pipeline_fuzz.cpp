// Fuzzes everything a loaded project flows into: the build script, the load items, the
// resource copy list, the project check, the preview summaries and arithmetic, and the
// shown values (back in through --set, and the diff).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "export/build_script.h"
#include "export/field_text.h"
#include "export/project_diff.h"
#include "project/text.h"
#include "export/project_check.h"
#include "preview/preview_layout.h"
#include "preview/preview_ops.h"
#include "project/lum_reader.h"
#include "project/value_lists.h"

namespace {

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

void require(bool condition) {
    if (!condition) __builtin_trap();
}

// Occurrences of word; a "<" inside a value is escaped, so only the script's own tags count.
std::size_t count(std::string_view s, std::string_view word) {
    std::size_t n = 0;
    for (std::size_t at = s.find(word); at != std::string_view::npos; at = s.find(word, at + 1)) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kerno::Project p;
    if (!kerno::parse_project(data, size, p)) return 0;
    kerno::apply_display_defaults(p);

    // The code page comes from the input too, so every decoder is reached.
    static constexpr std::array<unsigned, 4> codepages = {1252, 65001, 1251, 932};
    const unsigned cp = codepages[size % codepages.size()];
    static const std::vector<std::string> names = kerno::make_permission_names();
    const kerno::ScriptContext ctx{"C:\\apk & <folder>", names, "C:\\Program Files\\Kerno\\", cp};

    const std::string script = kerno::build_script(p, ctx);
    require(valid_utf8(script));
    require(script.ends_with("</use_base_apk>\r\n"));
    kerno::load_items(p);

    std::size_t files = 0;
    for (std::string_view e : p.resources) files += kerno::resource_is_folder(e) ? 0 : 1;
    const std::string copy_list = kerno::resource_copy_list(p, cp);
    require(valid_utf8(copy_list));
    require(count(copy_list, "<copy_file ") == files);
    // The script copies the main program, each resource file and one splash image.
    require(count(script, "<copy_file ") == files + 2);

    // A character that XML cannot carry is in the script exactly when a text is reported.
    bool control_in_script = false;
    for (const char c : script) control_in_script |= static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
    bool reported = false;
    kerno::report_xml_controls(p, cp, [&](std::string_view, std::string_view) { reported = true; });
    require(reported == control_in_script);

    // Every answer of a lookup, by the path's length.
    const kerno::CheckContext check{"C:\\apk", cp, [](const std::string& path, std::string& reason) {
                                        if (path.size() % 3 == 0) return kerno::Lookup::found;
                                        if (path.size() % 3 == 1) return kerno::Lookup::missing;
                                        reason = "Permission denied";
                                        return kerno::Lookup::failed;
                                    }};
    for (const kerno::Finding& f : kerno::check_project(p, check)) require(valid_utf8(f.message));

    kerno::splash_summary(p);
    kerno::console_summary(p);
    kerno::console_shape(kerno::get_int(p, kerno::Field::screen_orientation));
    kerno::console_font_face(kerno::get_int(p, kerno::Field::console_font_type));
    kerno::console_font_points(kerno::get_int(p, kerno::Field::console_font_size));
    kerno::timer_text(kerno::get_int(p, kerno::Field::splash_time_ms));
    // Text widths as a fixed-pitch font would give them; an empty text is 0 wide.
    const kerno::MeasureWidth width = [](const std::string& s) { return static_cast<int>(s.size()) * 7; };
    kerno::wrap_progress_message(kerno::get_text(p, kerno::Field::progress_message), width);
    kerno::repeat_marker(kerno::get_text(p, kerno::Field::progress_marker), width);
    // The drawing lists: the splash starts with its background and ends with the timer's
    // text; the console starts with its background and draws its three sample lines.
    struct FixedPitch final : kerno::TextMeasurer {
        kerno::TextSize text_size(const kerno::Font& f, const std::string& s) override {
            return {static_cast<int>(s.size()) * f.points, f.points + 5};
        }
        int line_height(const kerno::Font& f) override { return f.points + 7; }
    } measure;
    const kerno::DrawList splash = kerno::splash_ops(p, measure, {static_cast<std::int64_t>(size), 100});
    require(!splash.empty() && std::holds_alternative<kerno::draw::Clear>(splash.front()) &&
            std::holds_alternative<kerno::draw::Text>(splash.back()));
    const kerno::DrawList console = kerno::console_ops(p, measure, {106, 170});
    require(console.size() >= 5 && std::holds_alternative<kerno::draw::Clear>(console.front()));

    // Shown values go back in through --set unchanged (a text is refused only when it has
    // no room for its NUL or holds what the code page cannot give back), and a project
    // differs from itself nowhere, from such a copy only where the value changed.
    require(kerno::diff_projects(p, p, cp).empty());
    for (const kerno::FieldInfo& f : kerno::field_table) {
        const std::string shown = kerno::field_text(p, f.field, cp);
        require(valid_utf8(shown));
        kerno::FieldSetting setting;
        const kerno::SettingProblem problem = kerno::parse_field_setting(std::string(f.name) + "=" + shown, cp, setting);
        require(!problem || f.kind == kerno::FieldKind::text);
        if (problem) continue;
        kerno::Project copy = p;
        kerno::apply_field_setting(copy, setting);
        require(kerno::field_text(copy, f.field, cp) == shown);
        require(kerno::diff_projects(p, copy, cp).empty());
    }
    return 0;
}
