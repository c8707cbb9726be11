// Generates the build script and the resource copy list from a project record.
#include "export/build_script.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "export/script_lines.h"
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
    // A line of a modify_xml_values list: the value's name and its ANSI value.
    Writer& xml_value(std::string_view name, std::string_view ansi_value) {
        return tabs(2).lit(R"(<set_xml_value name=")").lit(name).lit(R"(" value=")").attr(ansi_value).lit(R"(" />)")
            .end();
    }
    // A line of settings.xml: the default value of the preference key.
    Writer& setting(std::string_view key, std::string_view value) {
        return tabs(2).lit(R"(<set_attribute_value tag='android:key=")").lit(key)
            .lit(R"("' attribute="android:defaultValue" value=")").attr(value).lit(R"(" />)").end();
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

// Eight bytes at a time: whether any of them needs work (is a byte looked for, or is above
// 0x7F when those are converted).
bool block_needs_work(std::uint64_t w, bool attribute, bool upper) {
    return (upper && word_has_high_byte(w)) || word_has_byte(w, '&') || word_has_byte(w, '<') ||
           word_has_byte(w, attribute ? '"' : '>');
}

// The first byte from c on that stops the scan, or end: whole blocks of eight bytes that
// need no work are passed over, then the block that needs some is looked at byte by byte.
const char* next_stop(const char* c, const char* end, unsigned char stop) {
    const bool attribute = stop & STOP_IN_ATTRIBUTE, upper = stop & STOP_UPPER;
    for (;;) {
        for (; end - c >= 8; c += 8)
            if (block_needs_work(load_word(c), attribute, upper)) break;
        const char* const block_end = end - c >= 8 ? c + 8 : end;
        for (; c != block_end; ++c)
            if (stop_table[static_cast<unsigned char>(*c)] & stop) return c;
        if (c == end) return end;
    }
}

// One pass: the runs between the bytes that need work are copied in one piece. With a
// table, bytes above 0x7F become their UTF-8; without, the text is UTF-8 already.
void escape(std::string& out, std::string_view text, bool attribute, const AnsiDecoder* table) {
    const unsigned char stop = (attribute ? STOP_IN_ATTRIBUTE : STOP_IN_TEXT) | (table ? STOP_UPPER : 0);
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* run = begin;
    for (const char* c = next_stop(begin, end, stop); c != end; c = next_stop(c + 1, end, stop)) {
        const auto b = static_cast<unsigned char>(*c);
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
    std::string trimmed, next;  // the path as it is trimmed, and its next step; reused for every entry
    for (std::string_view entry : p.resources) {
        if (!is_load_item(entry)) continue;
        replace_text_into(trimmed, resource_path(entry), "lum-quill/", "");
        // With an empty app folder there is nothing of it to remove (not every "/").
        if (!app_folder.empty()) {
            replace_text_into(next, trimmed, app_folder_slash, "");
            trimmed.swap(next);
        }
        const bool database = ends_with_nocase(entry, ".db");
        const std::string_view folder = database ? "databases/" : "data/";
        if (trimmed.compare(0, folder.size(), folder) == 0) {
            replace_text_into(next, trimmed, folder, "");
        } else {
            next.assign("../");
            next.append(trimmed);
        }
        item(next);
    }
}

std::vector<std::string> load_items(const Project& p) {
    std::vector<std::string> items;
    for_each_load_item(p, [&](std::string_view item) { items.emplace_back(item); });
    return items;
}

std::string build_script(const Project& p, const ScriptContext& ctx) {
    Sink out;
    write_build_script(out, p, ctx);
    return out.text();
}

namespace {

// What the sections of the script share: the writer, the record, and the values that
// several sections write.
struct Script {
    Writer& out;
    const Project& record;
    const ScriptContext& ctx;
    std::string app_folder;       // ANSI
    std::string app_folder_attr;  // converted and escaped, for asset paths
    std::string main_program;     // ANSI
    std::string package_name;     // ANSI

    std::string text(Field f) const { return get_text(record, f); }
    std::int32_t number(Field f) const { return get_int(record, f); }
};

// The XML declaration, the APK folder and the base APK that the rest modifies.
void write_opening(Script& script) {
    Writer& out = script.out;
    out.line(0, R"(<?xml version="1.0" encoding="utf-8"?>)").line(0);
    out.lit(R"(<set_local_folder path=")").utf8_attr(script.ctx.apk_folder).lit(R"(" />)").end().line(0);
    out.lit(R"(<use_base_apk source=")").utf8_attr(script.ctx.program_folder).lit(R"(tools\Quill.apk" target=")")
        .attr(script.text(Field::app_name)).lit(R"(.apk">)").end().line(0);
}

// A copy of a source into the app's assets.
void write_asset_copy(Script& script, std::string_view path) {
    script.out.tabs(1).lit(R"(<copy_file source=")").attr(path).lit(R"(" target="assets/)")
        .asset_attr(path, script.app_folder_attr).lit(R"(" />)").end();
}

// The encryption of a copied source, with the package name as the password.
void write_asset_encryption(Script& script, std::string_view path) {
    script.out.tabs(1).lit(R"(<encrypt_file source="assets/)").asset_attr(path, script.app_folder_attr)
        .lit(R"(" password=")").attr(script.package_name).lit(R"(" />)").end();
}

// The main program and the resource files, each encrypted when it is program source.
void write_copies(Script& script) {
    const bool encrypt = writes_encryption(script.record);
    script.out.line(1, "<!-- Copy program source (main .bas + include files) and resources -->");
    write_asset_copy(script, script.main_program);
    if (encrypt) write_asset_encryption(script, script.main_program);
    for (std::string_view entry : script.record.resources) {
        if (!writes_resource_copy(entry)) continue;
        const std::string_view path = resource_path(entry);
        write_asset_copy(script, path);
        if (encrypt && is_source_resource(path)) write_asset_encryption(script, path);
    }
    script.out.line(0);
}

// The splash image, or the default one.
void write_splash(Script& script) {
    Writer& out = script.out;
    out.line(1, "<!-- Change app splash screen -->");
    if (writes_splash_image(script.record)) {
        const std::string image = script.text(Field::splash_image);
        out.tabs(1).lit(R"(<copy_file source=")").attr(image).lit(R"(" target="res/drawable/splash.)")
            .attr(splash_extension(image)).lit(R"(" />)").end();
    } else {
        out.line(1, R"(<copy_file source="lum-quill/data/splash.jpg" target="res/drawable/splash.jpg" />)");
    }
    out.line(0);
}

void write_icon(Script& script) {
    Writer& out = script.out;
    out.line(1, "<!-- Change app icon -->");
    out.tabs(1).lit(R"(<set_app_icon source=")").attr(script.text(Field::icon_file)).lit(R"(" />)").end().line(0);
}

// The app's name, version and paths (strings) and its switches (bools).
void write_values(Script& script) {
    Writer& out = script.out;
    const bool advanced = writes_advanced_settings(script.record);
    const auto flag = [&](Field f) { return bool_text(script.number(f)); };
    out.line(1, "<!-- Change app name, version, and different settings -->");
    out.line(1, R"(<modify_xml_values type="string">)");
    out.xml_value("my_program", file_name_of(script.main_program));
    out.xml_value("app_name", script.text(Field::app_name));
    out.xml_value("version", script.text(Field::version_name));
    out.xml_value("app_path", script.app_folder);
    out.xml_value("run_name", script.text(Field::console_title));
    out.xml_value("textinput_name", script.text(Field::input_prompt));
    if (advanced) out.xml_value("progress_marker", script.text(Field::progress_marker));
    out.line(1, "</modify_xml_values>");
    out.line(1, R"(<modify_xml_values type="bool">)");
    out.line(2, R"(<set_xml_value name="is_apk" value="true" />)");
    out.xml_value("is_encrypted", flag(Field::encrypt_program));
    out.xml_value("apk_create_data_dir", flag(Field::create_data_dir));
    out.xml_value("apk_create_database_dir", flag(Field::create_databases_dir));
    if (advanced) out.xml_value("splash_display", flag(Field::splash_display));
    out.line(1, "</modify_xml_values>");
}

// The load items (the resources copied to the SD card) and the progress popup's message.
void write_arrays(Script& script) {
    Writer& out = script.out;
    out.line(1, R"(<modify_xml_values type="array">)");
    out.line(2, R"(<set_xml_value name="load_file_names">)");
    bool any_item = false;
    for_each_load_item(script.record, [&](std::string_view item) {
        out.tabs(3).lit("<item>").text(item).lit("</item>").end();
        any_item = true;
    });
    if (any_item) out.line(0);
    out.line(2, "</set_xml_value>");
    out.line(2, R"(<set_xml_value name="loading_msg">  <!-- leave empty if you want no progress popup -->)");
    if (writes_progress_message(script.record))
        out.tabs(3).lit("<item>").text(script.text(Field::progress_message)).lit("</item>").end();
    out.line(2, "</set_xml_value>");
    out.line(1, "</modify_xml_values>");
    out.line(0);
}

// The advanced settings' values: the colours, then the arrays.
void write_advanced_values(Script& script) {
    Writer& out = script.out;
    out.line(1, R"(<modify_xml_values type="color">)");
    out.xml_value("splash_color", "#ff" + lower_ascii(script.text(Field::splash_color)));
    out.line(1, "</modify_xml_values>");
    out.line(1, R"(<modify_xml_values type="integer">)");
    out.xml_value("color1", script.text(Field::empty_zone_color));
    out.xml_value("color2", script.text(Field::console_font_color));
    out.xml_value("color3", script.text(Field::console_back_color));
    out.line(1, "</modify_xml_values>");
    write_arrays(script);
}

// The console's defaults in the app's settings.xml.
void write_advanced_options(Script& script) {
    Writer& out = script.out;
    out.line(1, "<!-- Change advanced options -->");
    out.line(1, R"(<modify_xml source="res/xml/settings.xml">)");
    out.setting("lined_console", bool_text(script.number(Field::lined_console)));
    out.setting("font_pref", font_size_word(script.number(Field::console_font_size)));
    out.setting("csf_pref", font_type_code(script.number(Field::console_font_type)));
    out.setting("so_pref", std::to_string(static_cast<std::int64_t>(script.number(Field::screen_orientation)) - 1));
    out.setting("es_pref", "WBL");
    out.line(1, "</modify_xml>");
    out.line(0);
}

// The permissions whose flags are written, and with the advanced settings the one that
// starting at boot needs.
void write_permissions(Script& script) {
    Writer& out = script.out;
    const std::span<const std::string> names = script.ctx.permission_names;
    out.line(2, "<!-- Permissions -->");
    out.line(2, "<reset_permissions />");
    for (int k = 0; k < PERMISSION_COUNT; ++k) {
        if (!writes_flag(get_permission(script.record, k))) continue;
        const std::string name = static_cast<std::size_t>(k) < names.size() ? names[k] : std::string();
        out.tabs(2).lit(R"(<add_permission name=")").attr(upper_ascii(name)).lit(R"(" />)").end();
    }
    if (writes_boot_permission(script.record)) out.line(2, R"(<add_permission name="RECEIVE_BOOT_COMPLETED" />)");
}

// The manifest: version, permissions, the tags removed, and the advanced settings.
void write_manifest(Script& script) {
    Writer& out = script.out;
    out.line(1, "<!-- Modify AndroidManifest.xml -->");
    out.line(1, "<modify_manifest>");
    out.tabs(2).lit(R"(<set_attribute_value tag="manifest" attribute="android:versionName" value=")")
        .attr(script.text(Field::version_name)).lit(R"(" />)").end();
    out.tabs(2).lit(R"(<set_attribute_value tag="manifest" attribute="android:versionCode" value=")")
        .attr(script.text(Field::version_code)).lit(R"(" />)").end();
    write_permissions(script);
    out.line(2, "<!-- Unregister .bas file extension -->");
    out.line(2, R"(<remove_tag tag="intent-filter" contains='android:pathPattern=".*\\.bas"' />)");
    out.line(2, "<!-- Unregister launcher shortcut -->");
    out.line(2, R"(<remove_tag tag="activity" contains='android:name="LauncherShortcuts' />)");
    out.line(2, R"(<remove_tag tag="activity-alias" contains='android:name="CreateShortcuts' />)");
    if (writes_advanced_settings(script.record)) {
        out.line(2, "<!-- Manifest advanced settings -->");
        out.tabs(2).lit(R"(<set_attribute_value tag='receiver android:name=".BootUpReceiver"' attribute="android:enabled" value=")")
            .lit(bool_text(script.number(Field::start_at_boot))).lit(R"(" />)").end();
        out.tabs(2).lit(R"(<set_attribute_value tag='application' attribute="android:hardwareAccelerated" value=")")
            .lit(bool_text(script.number(Field::hardware_acceleration))).lit(R"(" />)").end();
    }
    out.line(1, "</modify_manifest>");
    out.line(0);
}

void write_package_change(Script& script) {
    Writer& out = script.out;
    out.line(1, "<!-- Manually change package name in *.smali files (=decompressed Java classes) and manifest -->");
    out.tabs(1).lit(R"(<change_package old="com.lum.quill" new=")").attr(script.package_name).lit(R"(" />)").end();
    out.line(0);
}

void write_signing(Script& script) {
    Writer& out = script.out;
    out.line(1, "<!-- Sign the resulting APK with custom certificate -->");
    out.tabs(1).lit(R"(<sign_with certificate=")").attr(script.text(Field::certificate_file)).lit(R"(" password=")")
        .attr(script.text(Field::certificate_password)).lit(R"(" />)").end();
    out.line(0);
}

}  // namespace

void write_build_script(Sink& out, const Project& p, const ScriptContext& ctx) {
    const AnsiDecoder decoder = make_ansi_decoder(ctx.codepage);
    Writer writer{out, decoder, {}};
    Script script{writer, p, ctx, get_text(p, Field::app_folder), {}, get_text(p, Field::main_program),
                  get_text(p, Field::package_name)};
    append_escaped(script.app_folder_attr, script.app_folder, true, decoder, writer.scratch);

    write_opening(script);
    write_copies(script);
    write_splash(script);
    if (writes_app_icon(p)) write_icon(script);
    write_values(script);
    if (writes_advanced_settings(p)) {
        write_advanced_values(script);
        write_advanced_options(script);
    }
    write_manifest(script);
    write_package_change(script);
    if (writes_signing(p)) write_signing(script);
    writer.line(0, "</use_base_apk>");
}

void write_resource_copy_list(Sink& out, const Project& p, unsigned codepage) {
    const AnsiDecoder decoder = make_ansi_decoder(codepage);
    Writer writer{out, decoder, {}};
    std::string app_folder_attr;
    append_escaped(app_folder_attr, get_text(p, Field::app_folder), true, decoder, writer.scratch);
    for (std::string_view entry : p.resources) {
        if (!writes_resource_copy(entry)) continue;
        const std::string_view path = resource_path(entry);
        writer.lit(R"(<copy_file source=")").attr(path).lit(R"(" target="assets/)").lit(app_folder_attr).lit("/data")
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
