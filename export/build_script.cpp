// Generates the build script and the resource copy list from a project record.
#include "export/build_script.h"

#include <array>
#include <cstdint>

#include "export/value_text.h"
#include "project/ascii.h"
#include "project/file_io.h"
#include "project/text.h"

namespace kerno {
namespace {

constexpr std::string_view BASE_FOLDER = "lum-quill";

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Writes the script line by line into a sink. Literal parts are ASCII and go in as they
// are; values are converted to UTF-8 and escaped.
struct Writer {
    Sink& out;
    const AnsiDecoder& decoder;
    std::string scratch;

    Writer& lit(std::string_view s) {
        out.append(s);
        return *this;
    }
    // A value from the record (ANSI).
    Writer& attr(std::string_view ansi) { return value(ansi, true); }
    Writer& text(std::string_view ansi) { return value(ansi, false); }
    // A value that is UTF-8 already.
    Writer& utf8_attr(std::string_view utf8) {
        append_escaped(out.buffer(), utf8, true);
        out.spill();
        return *this;
    }
    Writer& value(std::string_view ansi, bool attribute) {
        append_escaped(out.buffer(), ansi, attribute, decoder, scratch);
        out.spill();
        return *this;
    }
    // The asset path of an ANSI path: every "lum-quill" replaced by the app folder, given
    // here as it goes into an attribute (converted and escaped).
    Writer& asset_attr(std::string_view ansi, std::string_view app_folder_attr) {
        for (std::size_t at = ansi.find(BASE_FOLDER); at != std::string_view::npos; at = ansi.find(BASE_FOLDER)) {
            attr(ansi.substr(0, at)).lit(app_folder_attr);
            ansi.remove_prefix(at + BASE_FOLDER.size());
        }
        return attr(ansi);
    }
    // A whole line: n TABs, the text, CR LF.
    Writer& line(int tabs, std::string_view s = {}) { return this->tabs(tabs).lit(s).end(); }
    Writer& tabs(int n) { return lit(std::string_view("\t\t\t\t", static_cast<std::size_t>(n))); }
    Writer& end() { return lit("\r\n"); }
};

std::string_view file_name_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view font_size_word(std::int32_t size) {
    return size == 1 ? "Small" : size == 2 ? "Medium" : "Large";
}

std::string_view font_type_code(std::int32_t type) { return type == 1 ? "MS" : type == 2 ? "SS" : "S"; }

// Which bytes stop the escaping scan: per kind of value, and bytes above 0x7F when they
// are converted in the same pass.
enum : unsigned char { STOP_IN_ATTRIBUTE = 1, STOP_IN_TEXT = 2, STOP_UPPER = 4 };
constexpr std::array<unsigned char, 256> stop_table = [] {
    std::array<unsigned char, 256> t{};
    t['&'] = t['<'] = STOP_IN_ATTRIBUTE | STOP_IN_TEXT;
    t['"'] = STOP_IN_ATTRIBUTE;
    t['>'] = STOP_IN_TEXT;
    for (int b = 0x80; b < 256; ++b) t[b] = STOP_UPPER;
    return t;
}();

// One pass: the runs between the bytes that need work are copied in one piece. With a
// table, bytes above 0x7F become their UTF-8; without, the text is UTF-8 already.
void escape(std::string& out, std::string_view text, bool attribute, const AnsiDecoder* table) {
    const unsigned char stop = (attribute ? STOP_IN_ATTRIBUTE : STOP_IN_TEXT) | (table ? STOP_UPPER : 0);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* run = begin;
    for (const char* c = begin; c != end; ++c) {
        const auto b = static_cast<unsigned char>(*c);
        if (!(stop_table[b] & stop)) continue;
        out.append(run, static_cast<std::size_t>(c - run));
        run = c + 1;
        if (b >= 0x80) {
            const AnsiDecoder::Bytes& u = table->upper[b - 0x80];
            out.append(u.utf8, u.size);
        } else if (b == '&') {
            out.append("&amp;");
        } else if (b == '<') {
            out.append("&lt;");
        } else if (b == '"') {
            out.append("&quot;");
        } else if (c - begin >= 2 && c[-1] == ']' && c[-2] == ']') {
            out.append("&gt;");  // table bytes are never ASCII, so "]]" in the input is "]]" out
        } else {
            run = c;  // a plain ">"
        }
    }
    out.append(run, static_cast<std::size_t>(end - run));
}

}  // namespace

void append_escaped(std::string& out, std::string_view utf8, bool attribute) { escape(out, utf8, attribute, nullptr); }

void append_escaped(std::string& out, std::string_view ansi, bool attribute, const AnsiDecoder& decoder,
                    std::string& scratch) {
    if (decoder.mode == AnsiDecoder::Mode::table) {
        escape(out, ansi, attribute, &decoder);
        return;
    }
    scratch.clear();
    append_utf8(scratch, ansi, decoder);
    escape(out, scratch, attribute, nullptr);
}

void for_each_load_item(const Project& p, const std::function<void(std::string_view)>& item) {
    const std::string app_folder = get_text(p, Field::app_folder);
    const std::string app_folder_slash = app_folder + "/";
    std::string x, y;  // reused for every entry
    for (std::string_view entry : p.resources) {
        if (!resource_is_selected(entry)) continue;
        replace_text_into(x, resource_path(entry), "lum-quill/", "");
        // With an empty app folder there is nothing of it to remove (not every "/").
        if (!app_folder.empty()) {
            replace_text_into(y, x, app_folder_slash, "");
            x.swap(y);
        }
        const bool database = ends_with_nocase(entry, ".db");
        const std::string_view folder = database ? "databases/" : "data/";
        if (x.compare(0, folder.size(), folder) == 0) {
            replace_text_into(y, x, folder, "");
        } else {
            y.assign("../");
            y.append(x);
        }
        item(y);
    }
}

std::vector<std::string> load_items(const Project& p) {
    std::vector<std::string> items;
    for_each_load_item(p, [&](std::string_view x) { items.emplace_back(x); });
    return items;
}

std::string build_script(const Project& p, const ScriptContext& ctx) {
    Sink out;
    write_build_script(out, p, ctx);
    return out.text();
}

void write_build_script(Sink& out, const Project& p, const ScriptContext& ctx) {
    const auto T = [&](Field f) { return get_text(p, f); };
    const auto I = [&](Field f) { return get_int(p, f); };
    const AnsiDecoder decoder = make_ansi_decoder(ctx.codepage);
    Writer w{out, decoder, {}};
    const std::string app_folder = T(Field::app_folder);
    std::string app_folder_attr;
    append_escaped(app_folder_attr, app_folder, true, decoder, w.scratch);
    const std::string main_program = T(Field::main_program);
    const std::string package_name = T(Field::package_name);
    const bool advanced = I(Field::advanced) != 0;
    const bool encrypt = I(Field::encrypt_program) != 0;

    w.line(0, R"(<?xml version="1.0" encoding="utf-8"?>)").line(0);
    w.lit(R"(<set_local_folder path=")").utf8_attr(ctx.apk_folder).lit(R"(" />)").end().line(0);
    w.lit(R"(<use_base_apk source=")").utf8_attr(ctx.program_folder).lit(R"(tools\Quill.apk" target=")")
        .attr(T(Field::app_name)).lit(R"(.apk">)").end().line(0);

    w.line(1, "<!-- Copy program source (main .bas + include files) and resources -->");
    w.tabs(1).lit(R"(<copy_file source=")").attr(main_program).lit(R"(" target="assets/)")
        .asset_attr(main_program, app_folder_attr).lit(R"(" />)").end();
    if (encrypt)
        w.tabs(1).lit(R"(<encrypt_file source="assets/)").asset_attr(main_program, app_folder_attr).lit(R"(" password=")")
            .attr(package_name).lit(R"(" />)").end();
    for (std::string_view entry : p.resources) {
        if (resource_is_folder(entry)) continue;
        const std::string_view path = resource_path(entry);
        w.tabs(1).lit(R"(<copy_file source=")").attr(path).lit(R"(" target="assets/)").asset_attr(path, app_folder_attr)
            .lit(R"(" />)").end();
        if (encrypt && path.find("/source/") != std::string_view::npos)
            w.tabs(1).lit(R"(<encrypt_file source="assets/)").asset_attr(path, app_folder_attr).lit(R"(" password=")")
                .attr(package_name).lit(R"(" />)").end();
    }
    w.line(0);

    w.line(1, "<!-- Change app splash screen -->");
    const std::string splash_image = T(Field::splash_image);
    if (I(Field::splash_display) != 0 && !splash_image.empty())
        w.tabs(1).lit(R"(<copy_file source=")").attr(splash_image).lit(R"(" target="res/drawable/splash.)")
            .attr(splash_extension(splash_image)).lit(R"(" />)").end();
    else
        w.line(1, R"(<copy_file source="lum-quill/data/splash.jpg" target="res/drawable/splash.jpg" />)");
    w.line(0);

    const std::string icon_file = T(Field::icon_file);
    if (!icon_file.empty()) {
        w.line(1, "<!-- Change app icon -->");
        w.tabs(1).lit(R"(<set_app_icon source=")").attr(icon_file).lit(R"(" />)").end().line(0);
    }

    const auto xml_value = [&](std::string_view name, std::string_view ansi_value) {
        w.tabs(2).lit(R"(<set_xml_value name=")").lit(name).lit(R"(" value=")").attr(ansi_value).lit(R"(" />)")
            .end();
    };
    w.line(1, "<!-- Change app name, version, and different settings -->");
    w.line(1, R"(<modify_xml_values type="string">)");
    xml_value("my_program", file_name_of(main_program));
    xml_value("app_name", T(Field::app_name));
    xml_value("version", T(Field::version_name));
    xml_value("app_path", app_folder);
    xml_value("run_name", T(Field::console_title));
    xml_value("textinput_name", T(Field::input_prompt));
    if (advanced) xml_value("progress_marker", T(Field::progress_marker));
    w.line(1, "</modify_xml_values>");
    w.line(1, R"(<modify_xml_values type="bool">)");
    w.line(2, R"(<set_xml_value name="is_apk" value="true" />)");
    xml_value("is_encrypted", bool_text(I(Field::encrypt_program)));
    xml_value("apk_create_data_dir", bool_text(I(Field::create_data_dir)));
    xml_value("apk_create_database_dir", bool_text(I(Field::create_databases_dir)));
    if (advanced) xml_value("splash_display", bool_text(I(Field::splash_display)));
    w.line(1, "</modify_xml_values>");

    if (advanced) {
        w.line(1, R"(<modify_xml_values type="color">)");
        xml_value("splash_color", "#ff" + lower_ascii(T(Field::splash_color)));
        w.line(1, "</modify_xml_values>");
        w.line(1, R"(<modify_xml_values type="integer">)");
        xml_value("color1", T(Field::empty_zone_color));
        xml_value("color2", T(Field::console_font_color));
        xml_value("color3", T(Field::console_back_color));
        w.line(1, "</modify_xml_values>");
        w.line(1, R"(<modify_xml_values type="array">)");
        w.line(2, R"(<set_xml_value name="load_file_names">)");
        bool any_item = false;
        for_each_load_item(p, [&](std::string_view item) {
            w.tabs(3).lit("<item>").text(item).lit("</item>").end();
            any_item = true;
        });
        if (any_item) w.line(0);
        w.line(2, "</set_xml_value>");
        w.line(2, R"(<set_xml_value name="loading_msg">  <!-- leave empty if you want no progress popup -->)");
        if (I(Field::progress_display) != 0) w.tabs(3).lit("<item>").text(T(Field::progress_message)).lit("</item>").end();
        w.line(2, "</set_xml_value>");
        w.line(1, "</modify_xml_values>");
        w.line(0);
        w.line(1, "<!-- Change advanced options -->");
        w.line(1, R"(<modify_xml source="res/xml/settings.xml">)");
        const auto setting = [&](std::string_view key, std::string_view value) {
            w.tabs(2).lit(R"(<set_attribute_value tag='android:key=")").lit(key)
                .lit(R"("' attribute="android:defaultValue" value=")").attr(value).lit(R"(" />)").end();
        };
        setting("lined_console", bool_text(I(Field::lined_console)));
        setting("font_pref", font_size_word(I(Field::console_font_size)));
        setting("csf_pref", font_type_code(I(Field::console_font_type)));
        setting("so_pref", std::to_string(static_cast<std::int64_t>(I(Field::screen_orientation)) - 1));
        setting("es_pref", "WBL");
        w.line(1, "</modify_xml>");
        w.line(0);
    }

    w.line(1, "<!-- Modify AndroidManifest.xml -->");
    w.line(1, "<modify_manifest>");
    w.tabs(2).lit(R"(<set_attribute_value tag="manifest" attribute="android:versionName" value=")")
        .attr(T(Field::version_name)).lit(R"(" />)").end();
    w.tabs(2).lit(R"(<set_attribute_value tag="manifest" attribute="android:versionCode" value=")")
        .attr(T(Field::version_code)).lit(R"(" />)").end();
    w.line(2, "<!-- Permissions -->");
    w.line(2, "<reset_permissions />");
    for (int k = 0; k < PERMISSION_COUNT; ++k) {
        if (get_permission(p, k) != 1) continue;
        const std::string name =
            static_cast<std::size_t>(k) < ctx.permission_names.size() ? ctx.permission_names[k] : std::string();
        w.tabs(2).lit(R"(<add_permission name=")").attr(upper_ascii(name)).lit(R"(" />)").end();
    }
    if (advanced && I(Field::start_at_boot) == 1) w.line(2, R"(<add_permission name="RECEIVE_BOOT_COMPLETED" />)");
    w.line(2, "<!-- Unregister .bas file extension -->");
    w.line(2, R"(<remove_tag tag="intent-filter" contains='android:pathPattern=".*\\.bas"' />)");
    w.line(2, "<!-- Unregister launcher shortcut -->");
    w.line(2, R"(<remove_tag tag="activity" contains='android:name="LauncherShortcuts' />)");
    w.line(2, R"(<remove_tag tag="activity-alias" contains='android:name="CreateShortcuts' />)");
    if (advanced) {
        w.line(2, "<!-- Manifest advanced settings -->");
        w.tabs(2).lit(R"(<set_attribute_value tag='receiver android:name=".BootUpReceiver"' attribute="android:enabled" value=")")
            .lit(bool_text(I(Field::start_at_boot))).lit(R"(" />)").end();
        w.tabs(2).lit(R"(<set_attribute_value tag='application' attribute="android:hardwareAccelerated" value=")")
            .lit(bool_text(I(Field::hardware_acceleration))).lit(R"(" />)").end();
    }
    w.line(1, "</modify_manifest>");
    w.line(0);
    w.line(1, "<!-- Manually change package name in *.smali files (=decompressed Java classes) and manifest -->");
    w.tabs(1).lit(R"(<change_package old="com.lum.quill" new=")").attr(package_name).lit(R"(" />)").end();
    w.line(0);
    const std::string certificate = T(Field::certificate_file);
    if (!certificate.empty()) {
        w.line(1, "<!-- Sign the resulting APK with custom certificate -->");
        w.tabs(1).lit(R"(<sign_with certificate=")").attr(certificate).lit(R"(" password=")")
            .attr(T(Field::certificate_password)).lit(R"(" />)").end();
        w.line(0);
    }
    w.line(0, "</use_base_apk>");
}

void write_resource_copy_list(Sink& out, const Project& p, unsigned codepage) {
    const AnsiDecoder decoder = make_ansi_decoder(codepage);
    Writer w{out, decoder, {}};
    std::string app_folder_attr;
    append_escaped(app_folder_attr, get_text(p, Field::app_folder), true, decoder, w.scratch);
    for (std::string_view entry : p.resources) {
        if (resource_is_folder(entry)) continue;
        const std::string_view path = resource_path(entry);
        w.lit(R"(<copy_file source=")").attr(path).lit(R"(" target="assets/)").lit(app_folder_attr).lit("/data")
            // Only a lower-case ".db" here, any case in load_items: kept on purpose, scripts rely on both.
            .lit(ends_with(path, ".db") ? "bases" : "").lit(R"(" />)").end();
    }
}

std::string resource_copy_list(const Project& p, unsigned codepage) {
    Sink out;
    write_resource_copy_list(out, p, codepage);
    return out.text();
}

std::string_view splash_extension(std::string_view image) {
    return image.size() <= 3 ? image : image.substr(image.size() - 3);
}

std::string build_script_path(std::string_view project_file) {
    // A name without the extension (a project read under another name) keeps all of it.
    if (!ends_with_nocase(project_file, ".lum")) return std::string(project_file) + ".xml";
    return std::string(project_file.substr(0, project_file.size() - 3)) + "xml";
}

bool write_build_script_file(OutputFile& file, const std::string& target, const Project& p, const ScriptContext& ctx,
                             std::string& reason) {
    if (!open_output(target, file, reason)) return false;
    Sink script([&](std::string_view bytes, std::string& why) { return write_output(file, bytes, why); });
    write_build_script(script, p, ctx);
    if (!script.flush()) {
        reason = script.reason();
        abandon_output(file);
        return false;
    }
    return commit_output(file, reason);
}

}  // namespace kerno
