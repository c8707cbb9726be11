// Show, check and diff in their text and JSON forms.
#include "cli/printers.h"

#include <array>
#include <cstdio>

#include "export/field_text.h"
#include "project/value_lists.h"

namespace kerno {
namespace {

// Bytes that JSON strings escape, and those the text forms write as \xNN.
constexpr std::array<bool, 256> control_table = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 0x20; ++b) t[b] = true;
    t[0x7F] = true;
    return t;
}();

}  // namespace

void json_string(std::string& out, std::string_view utf8) {
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (!control_table[b] && b != '"' && b != '\\') continue;
        out.append(utf8, run, i - run);
        run = i + 1;
        if (b == '"') out += "\\\"";
        else if (b == '\\') out += "\\\\";
        else if (b == '\n') out += "\\n";
        else if (b == '\r') out += "\\r";
        else if (b == '\t') out += "\\t";
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", b);
            out += buf;
        }
    }
    out.append(utf8, run);
    out += '"';
}

void shown_text(std::string& out, std::string_view utf8) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (!control_table[b]) continue;
        out.append(utf8, run, i - run);
        run = i + 1;
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\x%02X", b);
        out += buf;
    }
    out.append(utf8, run);
}

JsonList::JsonList(Sink& out, std::string_view indent, std::string_view close_indent, bool brackets)
    : out_(out), indent_(indent), close_indent_(close_indent), brackets_(brackets) {
    if (brackets_) out_.put('[');
}

void JsonList::next() {
    if (empty_ && !brackets_) {
        empty_ = false;
        return;
    }
    out_.append(empty_ ? "\n" : ",\n");
    out_.append(indent_);
    empty_ = false;
}

void JsonList::end() {
    if (!brackets_) return;
    if (!empty_) {
        out_.put('\n');
        out_.append(close_indent_);
    }
    out_.put(']');
}

void show_text(Sink& out, const Project& p, const AnsiDecoder& decoder, bool show_secrets) {
    out.append("file_tag: " + std::to_string(p.file_tag) + "\n");
    out.append("revision: " + std::to_string(p.revision) + "\n");
    for (const FieldInfo& f : field_table) {
        out.append(f.name);
        out.append(": ");
        if (!show_secrets && is_secret_field(f.field)) out.append(hidden_value(get_text(p, f.field)));
        else shown_text(out.buffer(), field_text(p, f.field, decoder.codepage));
        out.put('\n');
    }
    out.append("resources: " + std::to_string(p.resources.size()) + "\n");
    // Entries as resource_text gives them, through the decoder made once for all of them.
    std::string converted;
    std::size_t i = 0;
    for (std::string_view e : p.resources) {
        out.append("resources[");
        out.append(std::to_string(++i));
        out.append("]: ");
        converted.clear();
        append_utf8(converted, e, decoder);
        shown_text(out.buffer(), converted);
        out.put('\n');
    }
}

void show_json(Sink& out, const Project& p, const AnsiDecoder& decoder, bool show_secrets) {
    out.append("{\n  \"file_tag\": " + std::to_string(p.file_tag) + ",\n  \"revision\": " +
               std::to_string(p.revision));
    std::string converted;
    for (const FieldInfo& f : field_table) {
        out.append(",\n  ");
        json_string(out.buffer(), f.name);
        out.append(": ");
        if (!show_secrets && is_secret_field(f.field)) {
            json_string(out.buffer(), hidden_value(get_text(p, f.field)));
        } else if (f.kind == FieldKind::text) {
            converted.clear();
            append_utf8(converted, get_text(p, f.field), decoder);
            json_string(out.buffer(), converted);
        } else if (f.kind == FieldKind::flag_array) {
            out.put('[');
            for (int i = 0; i < PERMISSION_COUNT; ++i) {
                if (i) out.append(", ");
                out.append(std::to_string(get_permission(p, i)));
            }
            out.put(']');
        } else {
            out.append(std::to_string(get_int(p, f.field)));
        }
    }
    out.append(",\n  \"resources\": ");
    JsonList list(out, "    ", "  ");
    for (std::string_view e : p.resources) {
        list.next();
        out.append("{\"sd\": ");
        out.append(resource_is_selected(e) ? "true" : "false");
        out.append(", \"path\": ");
        converted.clear();
        append_utf8(converted, resource_path(e), decoder);
        json_string(out.buffer(), converted);
        out.append(", \"folder\": ");
        out.append(resource_is_folder(e) ? "true" : "false");
        out.put('}');
    }
    list.end();
    out.append("\n}\n");
}

bool write_check(Sink& out, const Project& p, const CheckContext& ctx, bool json, const std::string* project,
                 bool color) {
    bool error = false;
    if (!json) {
        check_project(p, ctx, [&](const Finding& f) {
            error = error || f.level == Level::error;
            if (project) {
                out.append(*project);
                out.append(": ");
            }
            if (color) out.append(f.level == Level::error ? RED : YELLOW);
            out.append(level_name(f.level));
            if (color) out.append(PLAIN);
            out.append(": ");
            out.append(f.field);
            out.append(": ");
            out.append(f.message);
            out.put('\n');
        });
        return error;
    }
    // A path that is not UTF-8 still gives JSON.
    const std::string project_utf8 = project ? ansi_to_utf8(*project, 65001) : std::string();
    JsonList list(out, "  ", "", project == nullptr);
    check_project(p, ctx, [&](const Finding& f) {
        error = error || f.level == Level::error;
        list.next();
        out.put('{');
        if (project) {
            out.append("\"project\": ");
            json_string(out.buffer(), project_utf8);
            out.append(", ");
        }
        out.append("\"level\": ");
        json_string(out.buffer(), level_name(f.level));
        out.append(", \"field\": ");
        json_string(out.buffer(), f.field);
        out.append(", \"message\": ");
        json_string(out.buffer(), f.message);
        out.put('}');
    });
    list.end();
    if (!project) out.put('\n');
    return error;
}

void write_diff(Sink& out, const std::vector<FieldChange>& changes, bool json) {
    if (json) {
        JsonList list(out, "  ", "");
        for (const FieldChange& c : changes) {
            list.next();
            out.append("{\"field\": ");
            json_string(out.buffer(), c.field);
            out.append(", \"old\": ");
            if (c.old_value) json_string(out.buffer(), *c.old_value);
            else out.append("null");
            out.append(", \"new\": ");
            if (c.new_value) json_string(out.buffer(), *c.new_value);
            else out.append("null");
            out.put('}');
        }
        list.end();
        out.put('\n');
        return;
    }
    for (const FieldChange& c : changes) {
        out.append(c.field);
        out.append(": ");
        // Values as show's text form writes them: control characters as \xNN, one line each.
        if (!c.old_value) {
            out.append("+ ");
            shown_text(out.buffer(), *c.new_value);
        } else if (!c.new_value) {
            out.append("- ");
            shown_text(out.buffer(), *c.old_value);
        } else {
            shown_text(out.buffer(), *c.old_value);
            out.append(" -> ");
            shown_text(out.buffer(), *c.new_value);
        }
        out.put('\n');
    }
}

}  // namespace kerno
