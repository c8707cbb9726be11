// The project check: missing sources, invalid ids and numbers, values the script would mangle.
#include "export/project_check.h"

#include <cstdint>
#include <optional>

#include "export/build_script.h"
#include "project/text.h"
#include "project/value_lists.h"

namespace kerno {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool all_hex(std::string_view s) {
    for (char c : s)
        if (!is_hex(c)) return false;
    return true;
}

bool is_absolute(std::string_view path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
    return path.size() >= 2 && is_letter(path[0]) && path[1] == ':';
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

struct Checker {
    const Project& p;
    const CheckContext& ctx;
    const std::function<void(const Finding&)>& report;
    AnsiDecoder decoder;
    std::string converted;  // reused for every resource

    std::string utf8(Field f) const { return ansi_to_utf8(get_text(p, f), ctx.codepage); }

    void add(Level level, std::string field, std::string message) { report({level, std::move(field), std::move(message)}); }
    void add(Level level, Field f, std::string message) { add(level, std::string(field_info(f).name), std::move(message)); }

    // The source resolved as the build tool resolves it, when that is not a file.
    std::optional<std::string> missing(std::string_view ansi_path) {
        converted.clear();
        append_utf8(converted, ansi_path, decoder);
        std::string path = source_path(ctx.apk_folder, converted);
        if (ctx.is_file(path)) return std::nullopt;
        return path;
    }
    void source(Field f) {
        if (const auto path = missing(get_text(p, f))) add(Level::error, f, "file not found: " + *path);
    }

    void not_empty(Field f) {
        if (get_text(p, f).empty()) add(Level::error, f, "is empty");
    }
    void colour(Field f, bool argb) {
        const std::string text = get_text(p, f);
        const bool ok = argb ? text.size() == 10 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
                                   all_hex(std::string_view(text).substr(2))
                             : text.size() == 6 && all_hex(text);
        if (!ok) add(Level::warning, f, quoted(utf8(f)) + " is not a colour of the form " + (argb ? "0xAARRGGBB" : "RRGGBB"));
    }
    void listed(Field f, std::size_t n) {
        const std::int32_t v = get_int(p, f);
        if (!in_list(v, n))
            add(Level::warning, f, std::to_string(v) + " is outside the list of values 1 to " + std::to_string(n));
    }
};

}  // namespace

std::string source_path(std::string_view apk_folder, std::string_view path) {
    if (is_absolute(path) || apk_folder.empty()) return std::string(path);
    // A Windows folder gets Windows separators throughout, so the path reads as one.
    const bool backslash = apk_folder.find('\\') != std::string_view::npos;
    std::string joined(apk_folder);
    if (joined.back() != '/' && joined.back() != '\\') joined += backslash ? '\\' : '/';
    const std::size_t from = joined.size();
    joined.append(path);
    if (backslash)
        for (std::size_t i = from; i < joined.size(); ++i)
            if (joined[i] == '/') joined[i] = '\\';
    return joined;
}

bool valid_application_id(std::string_view id) {
    int segments = 0;
    for (;;) {
        const std::size_t dot = id.find('.');
        const std::string_view segment = id.substr(0, dot);
        if (segment.empty() || !is_letter(segment[0])) return false;
        for (char c : segment)
            if (!is_letter(c) && !is_digit(c) && c != '_') return false;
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
        if (!is_digit(c)) return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 2100000000) return false;
    }
    return value >= 1;
}

std::string_view level_name(Level level) { return level == Level::error ? "error" : "warning"; }

std::vector<Finding> check_project(const Project& p, const CheckContext& ctx) {
    std::vector<Finding> findings;
    check_project(p, ctx, [&](const Finding& f) { findings.push_back(f); });
    return findings;
}

void check_project(const Project& p, const CheckContext& ctx, const std::function<void(const Finding&)>& report) {
    Checker c{p, ctx, report, make_ansi_decoder(ctx.codepage), {}};
    const auto T = [&](Field f) { return get_text(p, f); };
    const bool advanced = get_int(p, Field::advanced) != 0;

    c.not_empty(Field::app_name);
    if (T(Field::app_folder).empty())
        c.add(Level::warning, Field::app_folder, "is empty; asset paths would start at the assets folder's root");
    if (!valid_application_id(T(Field::package_name)))
        c.add(Level::error, Field::package_name,
              quoted(c.utf8(Field::package_name)) +
                  " is not a valid Android application id (two or more dot-separated segments, each a letter "
                  "followed by letters, digits or _)");
    if (T(Field::main_program).empty()) c.add(Level::error, Field::main_program, "is empty");
    else c.source(Field::main_program);
    if (!T(Field::icon_file).empty()) c.source(Field::icon_file);
    const bool certificate = !T(Field::certificate_file).empty();
    if (certificate) c.source(Field::certificate_file);
    if (certificate && T(Field::certificate_password).empty())
        c.add(Level::warning, Field::certificate_password, "is empty, but a certificate is set");

    const std::string splash = T(Field::splash_image);
    if (get_int(p, Field::splash_display) != 0 && !splash.empty()) {
        c.source(Field::splash_image);
        const std::size_t ext = extension_start(splash);
        if (ext == std::string::npos || splash.size() - ext != 3) {
            const std::string copy = "splash." + ansi_to_utf8(splash_extension(splash), ctx.codepage);
            c.add(Level::warning, Field::splash_image,
                  "the extension is not three letters; the copy would be named " + quoted(copy));
        }
    }
    c.not_empty(Field::version_name);
    if (!valid_version_code(T(Field::version_code)))
        c.add(Level::error, Field::version_code,
              quoted(c.utf8(Field::version_code)) + " is not a whole number from 1 to 2100000000");

    if (advanced) {
        c.colour(Field::splash_color, false);
        c.colour(Field::console_font_color, true);
        c.colour(Field::console_back_color, true);
        c.colour(Field::empty_zone_color, true);
        c.listed(Field::console_font_size, font_size_names.size());
        c.listed(Field::console_font_type, font_type_names.size());
        c.listed(Field::screen_orientation, orientation_names.size());
    }

    std::size_t i = 0;
    for (std::string_view entry : p.resources) {
        ++i;
        if (resource_is_folder(entry)) continue;
        if (const auto path = c.missing(resource_path(entry)))
            c.add(Level::error, "resources[" + std::to_string(i) + "]", "file not found: " + *path);
    }
}

}  // namespace kerno
