// Which optional lines the build script writes. The generator decides each optional line by
// these, and the check tells from them which texts the script holds: a change to when a line
// is written changes both. p is the record as the script is made from it (with the display
// defaults applied, as convert and check apply them).
#pragma once

#include <cstdint>
#include <string_view>

#include "project/project.h"

namespace kerno {

// The advanced settings: progress marker, splash display flag, colours, load items and
// progress message, settings.xml, and the manifest's start at boot and hardware acceleration.
inline bool writes_advanced_settings(const Project& p) { return get_int(p, Field::advanced) != 0; }

// The main program is encrypted, and every resource file in a "source" folder with it.
inline bool writes_encryption(const Project& p) { return get_int(p, Field::encrypt_program) != 0; }
inline bool is_source_resource(std::string_view path) { return path.find("/source/") != std::string_view::npos; }

// The splash image is copied when it is displayed and named; otherwise the default splash.
inline bool writes_splash_image(const Project& p) {
    return get_int(p, Field::splash_display) != 0 && !get_text(p, Field::splash_image).empty();
}

inline bool writes_app_icon(const Project& p) { return !get_text(p, Field::icon_file).empty(); }

// The app is signed, with the certificate's password, when a certificate is named.
inline bool writes_signing(const Project& p) { return !get_text(p, Field::certificate_file).empty(); }

// The progress popup's message, among the advanced settings.
inline bool writes_progress_message(const Project& p) {
    return writes_advanced_settings(p) && get_int(p, Field::progress_display) != 0;
}

// A permission flag is written only when it is exactly 1 (the window ticks any value but 0).
inline bool writes_flag(std::int32_t flag) { return flag == 1; }
// Start at boot adds its permission among the advanced settings.
inline bool writes_boot_permission(const Project& p) {
    return writes_advanced_settings(p) && writes_flag(get_int(p, Field::start_at_boot));
}

// Resource files are copied (folders are not); selected entries, folders too, are load
// items, written with the advanced settings.
inline bool writes_resource_copy(std::string_view entry) { return !resource_is_folder(entry); }
inline bool is_load_item(std::string_view entry) { return resource_is_selected(entry); }

// Whether the script holds the text of field f, or the path of a resource entry, by the
// predicates above. (An empty text counts either way: there is nothing of it to hold.)
inline bool script_writes_text(const Project& p, Field f) {
    switch (f) {
        case Field::reserved_text: return false;
        case Field::icon_file: return writes_app_icon(p);
        case Field::certificate_file:
        case Field::certificate_password: return writes_signing(p);
        case Field::progress_message: return writes_progress_message(p);
        case Field::splash_image: return writes_splash_image(p);
        case Field::progress_marker:
        case Field::splash_color:
        case Field::console_font_color:
        case Field::console_back_color:
        case Field::empty_zone_color: return writes_advanced_settings(p);
        default: return field_info(f).kind == FieldKind::text;
    }
}
inline bool script_writes_resource(std::string_view entry, bool advanced) {
    return writes_resource_copy(entry) || (advanced && is_load_item(entry));
}

}  // namespace kerno
