// Value-list lookups and the permission names and captions drawn from the permission table.
#include "project/value_lists.h"

#include "project/ascii.h"

namespace kerno {

// The span views one of the constant arrays, so it never dangles; fields without named values get
// an empty span.
std::span<const std::string_view> value_list(Field f) {
    switch (f) {
        case Field::console_font_size: return font_size_names;
        case Field::console_font_type: return font_type_names;
        case Field::screen_orientation: return orientation_names;
        default: return {};
    }
}

std::string list_name(std::span<const std::string_view> list, std::int32_t value) {
    // Value 2 of font_size_names gives "Medium"; 0, -1 and 4 have no entry and come back as "0",
    // "-1" and "4".
    if (in_list(value, list.size())) return std::string(list[static_cast<std::size_t>(value) - 1]);
    return std::to_string(value);
}

// substr(3) drops the digits and the point, so row 1 gives "INTERNET"; at() throws
// std::out_of_range for a row outside 0 to 20.
std::string permission_name(int row) { return std::string(permission_table.at(static_cast<std::size_t>(row)).substr(3)); }

std::vector<std::string> make_permission_names() {
    std::vector<std::string> names(permission_table.size());
    for (std::size_t r = 0; r < permission_table.size(); ++r) names[r] = permission_name(static_cast<int>(r));
    return names;
}

std::string permission_caption(std::span<const std::string> names, int i) {
    if (i < 0 || i > 20 || static_cast<std::size_t>(i) >= names.size()) return {};
    std::string caption = lower_ascii(names[static_cast<std::size_t>(i)]);
    if (!caption.empty()) caption[0] = upper_ascii(caption[0]);
    std::size_t spaces = 0;
    for (char& c : caption) {
        if (c == '_') c = ' ';
        if (c == ' ') ++spaces;
    }
    // ACCESS_LOCATION_EXTRA_COMMANDS becomes "Access location extra commands" with three spaces,
    // so erasing after the last space leaves "Access location extra ".
    if (spaces >= 3) caption.erase(caption.rfind(' ') + 1);
    return caption;
}

}  // namespace kerno
