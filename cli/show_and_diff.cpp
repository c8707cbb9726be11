// show's and diff's text and JSON forms.
#include "cli/show_and_diff.h"

#include "cli/output_pieces.h"
#include "export/field_text.h"
#include "project/value_lists.h"

namespace kerno {

namespace {

// What the numbers of a field stand for, after its value: an enumeration's name from its
// value list ("1 (Variable By Sensors)", "(unknown)" outside the list), and the names of the
// permissions whose flags are set ("(INTERNET, CAMERA=2)": a flag other than 1 with its
// value; "(none)" when none is).
void append_names(std::string& out, const Project& project, const FieldInfo& info) {
    if (const std::span<const std::string_view> list = value_list(info.field); !list.empty()) {
        const std::int32_t value = get_int(project, info.field);
        out.append(" (").append(in_list(value, list.size()) ? list_name(list, value) : "unknown").append(")");
    } else if (info.kind == FieldKind::flag_array) {
        std::string names;
        for (int k = 0; k < PERMISSION_COUNT; ++k) {
            const std::int32_t flag = get_permission(project, k);
            if (flag == 0) continue;
            names.append(names.empty() ? "" : ", ").append(permission_name(k));
            if (flag != 1) names.append("=").append(std::to_string(flag));
        }
        out.append(" (").append(names.empty() ? "none" : names).append(")");
    }
}

// A resource entry: its SD-card flag apart from its path, "SD" for a file copied to the SD
// card ("1"), "--" for one that is not ("0"), any other flag character as it is.
void append_resource(std::string& out, std::string_view entry, const AnsiDecoder& decoder, std::string& converted) {
    converted.clear();
    if (!entry.empty()) {
        if (entry.front() == '1' || entry.front() == '0') converted = entry.front() == '1' ? "SD" : "--";
        else append_utf8(converted, entry.substr(0, 1), decoder);
        converted += ' ';
        append_utf8(converted, resource_path(entry), decoder);
    }
    shown_text(out, converted);
}

}  // namespace

void show_text(Sink& out, const Project& project, const AnsiDecoder& decoder, bool show_secrets) {
    out.append("file_tag: " + std::to_string(project.file_tag) + "\n");
    out.append("revision: " + std::to_string(project.revision) + "\n");
    for (const FieldInfo& info : field_table) {
        out.append(info.name);
        out.append(": ");
        if (!show_secrets && is_secret_field(info.field)) out.append(hidden_value(get_text(project, info.field)));
        else shown_text(out.buffer(), field_text(project, info.field, decoder.codepage));
        append_names(out.buffer(), project, info);
        out.put('\n');
    }
    out.append("resources: " + std::to_string(project.resources.size()) + "\n");
    // Entries through the decoder made once for all of them.
    std::string converted;
    std::size_t i = 0;
    for (std::string_view entry : project.resources) {
        out.append("resources[");
        out.append(std::to_string(++i));
        out.append("]: ");
        append_resource(out.buffer(), entry, decoder, converted);
        out.put('\n');
    }
}

void show_json(Sink& out, const Project& project, const AnsiDecoder& decoder, bool show_secrets) {
    out.append("{\n  \"file_tag\": " + std::to_string(project.file_tag) + ",\n  \"revision\": " +
               std::to_string(project.revision));
    std::string converted;
    for (const FieldInfo& info : field_table) {
        out.append(",\n  ");
        json_string(out.buffer(), info.name);
        out.append(": ");
        if (!show_secrets && is_secret_field(info.field)) {
            json_string(out.buffer(), hidden_value(get_text(project, info.field)));
        } else if (info.kind == FieldKind::text) {
            converted.clear();
            append_utf8(converted, get_text(project, info.field), decoder);
            json_string(out.buffer(), converted);
        } else if (info.kind == FieldKind::flag_array) {
            out.put('[');
            for (int i = 0; i < PERMISSION_COUNT; ++i) {
                if (i) out.append(", ");
                out.append(std::to_string(get_permission(project, i)));
            }
            out.put(']');
        } else {
            out.append(std::to_string(get_int(project, info.field)));
        }
    }
    out.append(",\n  \"resources\": ");
    JsonList list(out, "    ", "  ");
    for (std::string_view entry : project.resources) {
        list.next();
        out.append("{\"sd\": ");
        out.append(resource_is_selected(entry) ? "true" : "false");
        out.append(", \"path\": ");
        converted.clear();
        append_utf8(converted, resource_path(entry), decoder);
        json_string(out.buffer(), converted);
        out.append(", \"folder\": ");
        out.append(resource_is_folder(entry) ? "true" : "false");
        out.put('}');
    }
    list.end();
    out.append("\n}\n");
}

void write_diff(Sink& out, const std::vector<FieldChange>& changes, bool json) {
    if (json) {
        JsonList list(out, "  ", "");
        for (const FieldChange& change : changes) {
            list.next();
            out.append("{\"field\": ");
            json_string(out.buffer(), change.field);
            out.append(", \"old\": ");
            if (change.old_value) json_string(out.buffer(), *change.old_value);
            else out.append("null");
            out.append(", \"new\": ");
            if (change.new_value) json_string(out.buffer(), *change.new_value);
            else out.append("null");
            out.put('}');
        }
        list.end();
        out.put('\n');
        return;
    }
    for (const FieldChange& change : changes) {
        out.append(change.field);
        out.append(": ");
        // Values as show's text form writes them: control characters as \xNN, one line each.
        if (!change.old_value) {
            out.append("+ ");
            shown_text(out.buffer(), *change.new_value);
        } else if (!change.new_value) {
            out.append("- ");
            shown_text(out.buffer(), *change.old_value);
        } else {
            shown_text(out.buffer(), *change.old_value);
            out.append(" -> ");
            shown_text(out.buffer(), *change.new_value);
        }
        out.put('\n');
    }
}

}  // namespace kerno
