// The project check: missing or unreadable sources, invalid ids and numbers, values the script
// would mangle or leave out.
#include "export/project_check.h"

#include "export/field_text.h"

#include <cstdint>

#include "export/build_script.h"
#include "export/script_lines.h"
#include "export/value_text.h"
#include "project/ascii.h"
#include "project/lum_reader.h"
#include "project/text.h"
#include "project/value_lists.h"

namespace kerno {
namespace {

bool all_hex(std::string_view s) {
    for (char c : s)
        if (!is_ascii_hex(c)) return false;
    return true;
}

bool is_absolute(std::string_view path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
    return path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':';
}

// The extension of the file name at the end of path, or npos when it has none.
std::size_t extension_start(std::string_view path) {
    const std::size_t name = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (name != std::string_view::npos && dot < name)) return std::string_view::npos;
    return dot + 1;
}

std::string quoted(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out.append(1, '"').append(utf8).append(1, '"');
    return out;
}

Subject resource_subject(std::size_t i) { return {Subject::Kind::resource, Field::app_name, i}; }

// The first C0 control character that XML 1.0 cannot carry (all but tab, LF and CR; NUL
// too, which a resource entry may hold) in the text as the script holds it, or -1. The
// script takes ASCII text as it is and converts the rest, so only the rest needs converting.
int xml_control(std::string_view ansi, unsigned codepage) {
    // Most texts are printable ASCII; one pass over eight bytes at a time tells.
    if (printable_ascii(ansi)) return -1;
    const auto forbidden = [](unsigned char b) { return b < 0x20 && b != '\t' && b != '\n' && b != '\r'; };
    int first = -1;
    for (const char c : ansi) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x80) continue;
        if (b >= 0x80) {
            for (const char u : ansi_to_utf8(ansi, codepage))
                if (forbidden(static_cast<unsigned char>(u))) return static_cast<unsigned char>(u);
            return -1;
        }
        if (first < 0 && forbidden(b)) first = b;
    }
    return first;
}

// The error for a text that holds such a character, or empty.
std::string xml_control_message(std::string_view ansi, unsigned codepage) {
    const int code = xml_control(ansi, codepage);
    if (code < 0) return {};
    return "control character " + code_point_name(static_cast<char32_t>(code)) + " cannot be written in XML";
}

std::string field_xml_message(const Project& p, Field f, unsigned codepage) {
    if (!script_writes_text(p, f)) return {};
    std::string message = xml_control_message(get_text(p, f), codepage);
    // A secret's characters are not told, not even one.
    if (!message.empty() && is_secret_field(f)) message = "a control character cannot be written in XML";
    return message;
}

std::string resource_xml_message(std::string_view entry, bool advanced, unsigned codepage) {
    return script_writes_resource(entry, advanced) ? xml_control_message(resource_path(entry), codepage) : std::string();
}

// The window ticks a box for any flag but 0 (the script writes one only when writes_flag).
bool ticked(std::int32_t flag) { return flag != 0; }

// The message for such a flag; what: what the script leaves out.
std::string left_out_message(std::int32_t flag, std::string_view what) {
    return "is " + std::to_string(flag) + ": the window shows it ticked, the build script leaves " + std::string(what) +
           " (only 1 is written)";
}

// source_path into out, whose memory is reused.
void assign_source_path(std::string& out, std::string_view apk_folder, std::string_view path) {
    if (is_absolute(path) || apk_folder.empty()) {
        out.assign(path);
        return;
    }
    // A Windows folder gets Windows separators throughout, so the path reads as one.
    const bool backslash = apk_folder.find('\\') != std::string_view::npos;
    out.assign(apk_folder);
    if (out.back() != '/' && out.back() != '\\') out += backslash ? '\\' : '/';
    const std::size_t from = out.size();
    out.append(path);
    if (backslash)
        for (std::size_t i = from; i < out.size(); ++i)
            if (out[i] == '/') out[i] = '\\';
}

struct Checker {
    const Project& p;
    const CheckContext& ctx;
    const std::function<void(const Finding&)>& report;
    bool advanced;  // the script writes the advanced settings
    AnsiDecoder decoder;
    std::string converted;  // reused for every resource
    std::string path;       // the resolved source, reused likewise
    std::string reason;     // of a failed lookup

    std::string text(Field f) const { return get_text(p, f); }
    std::string utf8(Field f) const { return ansi_to_utf8(text(f), ctx.codepage); }

    void add(Rule rule, Subject subject, std::string message) {
        report({rule, rule_info(rule).level, subject, std::move(message)});
    }
    void add(Rule rule, Field f, std::string message) { add(rule, Subject{Subject::Kind::field, f, 0}, std::move(message)); }

    // The source resolved as the build tool resolves it, reported when it is not a file or
    // when that cannot be told.
    void source(Subject subject, std::string_view ansi_path) {
        converted.clear();
        append_utf8(converted, ansi_path, decoder);
        assign_source_path(path, ctx.apk_folder, converted);
        reason.clear();
        switch (ctx.look_up(path, reason)) {
            case Lookup::found: break;
            case Lookup::missing: add(Rule::missing_source, subject, "file not found: " + path); break;
            case Lookup::failed: add(Rule::unreadable_source, subject, "cannot look up " + path + ": " + reason); break;
        }
    }
    void source(Field f) { source(Subject{Subject::Kind::field, f, 0}, get_text(p, f)); }

    void known_revision() {
        if (p.revision < 1 || p.revision > 3)
            add(Rule::unknown_revision, Subject{Subject::Kind::revision}, "settings not in the file; defaults used");
    }
    // Texts of the script that XML cannot carry.
    void xml_text(Field f) {
        if (std::string message = field_xml_message(p, f, ctx.codepage); !message.empty())
            add(Rule::xml_control_character, f, std::move(message));
    }
    void xml_resource(std::size_t i, std::string_view entry) {
        if (std::string message = resource_xml_message(entry, advanced, ctx.codepage); !message.empty())
            add(Rule::xml_control_character, resource_subject(i), std::move(message));
    }

    void not_empty(Field f) {
        if (text(f).empty()) add(Rule::empty_required_text, f, "is empty");
    }
    void colour(Field f, bool argb) {
        const std::string value = text(f);
        const bool ok = argb ? value.size() == 10 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X') &&
                                   all_hex(std::string_view(value).substr(2))
                             : value.size() == 6 && all_hex(value);
        if (!ok) add(Rule::invalid_colour, f, quoted(utf8(f)) + " is not a colour of the form " + (argb ? "0xAARRGGBB" : "RRGGBB"));
    }
    void listed(Field f) {
        const std::size_t n = value_list(f).size();
        const std::int32_t v = get_int(p, f);
        if (!in_list(v, n))
            add(Rule::value_outside_list, f, std::to_string(v) + " is outside the list of values 1 to " + std::to_string(n));
    }

    // The steps of check_project, each for a few fields in field order.
    void file() {
        if (ctx.missing_bytes)
            add(Rule::truncated_project, Subject{Subject::Kind::file}, truncation_message(ctx.missing_bytes));
        known_revision();
    }
    void app() {
        xml_text(Field::app_name);
        not_empty(Field::app_name);
        xml_text(Field::app_folder);
        if (text(Field::app_folder).empty())
            add(Rule::empty_app_folder, Field::app_folder, "is empty; asset paths would start at the assets folder's root");
        xml_text(Field::package_name);
        if (!valid_application_id(text(Field::package_name)))
            add(Rule::invalid_package_name, Field::package_name,
                quoted(utf8(Field::package_name)) +
                    " is not a valid Android application id (two or more dot-separated segments, each a letter "
                    "followed by letters, digits or _)");
    }
    void program_and_icon() {
        xml_text(Field::main_program);
        if (text(Field::main_program).empty()) add(Rule::empty_required_text, Field::main_program, "is empty");
        else source(Field::main_program);
        xml_text(Field::icon_file);
        if (writes_app_icon(p)) source(Field::icon_file);
    }
    void signing() {
        const bool certificate = writes_signing(p);
        xml_text(Field::certificate_file);
        if (certificate) source(Field::certificate_file);
        xml_text(Field::certificate_password);
        if (certificate && text(Field::certificate_password).empty())
            add(Rule::certificate_without_password, Field::certificate_password, "is empty, but a certificate is set");
    }
    void splash_image() {
        xml_text(Field::splash_image);
        if (!writes_splash_image(p)) return;
        source(Field::splash_image);
        const std::string splash = text(Field::splash_image);
        const std::size_t ext = extension_start(splash);
        if (ext == std::string::npos || splash.size() - ext != 3) {
            const std::string copy = "splash." + ansi_to_utf8(splash_extension(splash), ctx.codepage);
            add(Rule::splash_image_extension, Field::splash_image,
                "the extension is not three letters; the copy would be named " + quoted(copy));
        }
    }
    void version() {
        xml_text(Field::version_name);
        not_empty(Field::version_name);
        xml_text(Field::version_code);
        if (!valid_version_code(text(Field::version_code)))
            add(Rule::invalid_version_code, Field::version_code,
                quoted(utf8(Field::version_code)) + " is not a whole number from 1 to 2100000000");
    }
    void splash_colour() {
        xml_text(Field::splash_color);
        if (advanced) colour(Field::splash_color, false);
    }
    // Flags that the window shows ticked and the script leaves out: start at boot (its
    // permission is written with the advanced settings only) and the permissions.
    void flags() {
        const std::int32_t boot = get_int(p, Field::start_at_boot);
        if (advanced && ticked(boot) && !writes_boot_permission(p))
            add(Rule::flag_not_one, Field::start_at_boot,
                left_out_message(boot, "out its permission RECEIVE_BOOT_COMPLETED, which starting at boot needs"));
        for (int k = 0; k < PERMISSION_COUNT; ++k)
            if (const std::int32_t flag = get_permission(p, k); ticked(flag) && !writes_flag(flag))
                add(Rule::flag_not_one, Field::permissions,
                    permission_name(k) + " (flag " + std::to_string(k + 1) + " of " + std::to_string(PERMISSION_COUNT) +
                        ") " + left_out_message(flag, "it out"));
    }
    // The advanced settings' console colours and list values.
    void look_and_feel() {
        for (const Field f : {Field::console_font_color, Field::console_back_color, Field::empty_zone_color}) {
            xml_text(f);
            colour(f, true);
        }
        listed(Field::console_font_size);
        listed(Field::console_font_type);
        listed(Field::screen_orientation);
    }
    void resources() {
        std::size_t next = 0;
        for (std::string_view entry : p.resources) {
            const std::size_t i = next++;
            xml_resource(i, entry);
            if (!writes_resource_copy(entry)) continue;
            // A cut file leaves entries empty: there is no path to look for.
            if (resource_path(entry).empty()) add(Rule::empty_resource, resource_subject(i), "is empty");
            else source(resource_subject(i), resource_path(entry));
        }
    }
};

}  // namespace

std::string source_path(std::string_view apk_folder, std::string_view path) {
    std::string joined;
    assign_source_path(joined, apk_folder, path);
    return joined;
}

bool valid_application_id(std::string_view id) {
    int segments = 0;
    for (;;) {
        const std::size_t dot = id.find('.');
        const std::string_view segment = id.substr(0, dot);
        if (segment.empty() || !is_ascii_letter(segment[0])) return false;
        for (char c : segment)
            if (!is_ascii_alnum(c) && c != '_') return false;
        ++segments;
        if (dot == std::string_view::npos) break;
        id.remove_prefix(dot + 1);
    }
    return segments >= 2;
}

bool valid_version_code(std::string_view code) {
    if (code.empty()) return false;
    std::uint64_t value = 0;
    for (char c : code) {
        if (!is_ascii_digit(c)) return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 2100000000) return false;
    }
    return value >= 1;
}

void report_xml_controls(const Project& p, unsigned codepage,
                         const std::function<void(std::string_view field, std::string_view message)>& report) {
    for (const FieldInfo& f : field_table)
        if (const std::string message = field_xml_message(p, f.field, codepage); !message.empty()) report(f.name, message);
    const bool advanced = get_int(p, Field::advanced) != 0;
    for (std::size_t i = 0; i < p.resources.size(); ++i)
        if (const std::string message = resource_xml_message(p.resources[i], advanced, codepage); !message.empty())
            report(subject_name(resource_subject(i)), message);
}

void append_subject_name(std::string& out, const Subject& subject) {
    switch (subject.kind) {
        case Subject::Kind::field: out.append(field_info(subject.field).name); break;
        case Subject::Kind::resource:
            out.append("resources[").append(std::to_string(subject.resource + 1)).append("]");
            break;
        case Subject::Kind::revision: out.append("revision"); break;
        case Subject::Kind::file: out.append("file"); break;
    }
}

std::string subject_name(const Subject& subject) {
    std::string out;
    append_subject_name(out, subject);
    return out;
}

Finding unreadable_project(std::string_view path, std::string_view reason) {
    std::string message = ansi_to_utf8(path, 65001);
    message.append(": ").append(reason);
    return {Rule::unreadable_project, rule_info(Rule::unreadable_project).level, Subject{}, std::move(message)};
}

std::vector<Finding> check_project(const Project& p, const CheckContext& ctx) {
    std::vector<Finding> findings;
    check_project(p, ctx, [&](const Finding& f) { findings.push_back(f); });
    return findings;
}

void check_project(const Project& p, const CheckContext& ctx, const std::function<void(const Finding&)>& report) {
    Checker checker{p, ctx, report, writes_advanced_settings(p), make_ansi_decoder(ctx.codepage), {}, {}, {}};
    // In field order, resources last.
    checker.file();
    checker.app();
    checker.program_and_icon();
    checker.signing();
    checker.xml_text(Field::progress_message);
    checker.splash_image();
    checker.version();
    checker.xml_text(Field::progress_marker);
    checker.splash_colour();
    checker.flags();
    checker.xml_text(Field::console_title);
    checker.xml_text(Field::input_prompt);
    if (checker.advanced) checker.look_and_feel();
    checker.resources();
}

}  // namespace kerno
