// The value lists of the record's three enumerations and the permission table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "project/project.h"

namespace kerno {

// 1-based lists: value v has the name at index v - 1.
inline constexpr std::array<std::string_view, 3> font_size_names = {"Small", "Medium", "Large"};
inline constexpr std::array<std::string_view, 3> font_type_names = {"Monospace", "Sans Serif", "Serif"};
inline constexpr std::array<std::string_view, 3> console_font_faces = {"Courier New", "Arial", "Times New Roman"};
inline constexpr std::array<std::string_view, 5> orientation_names = {
    "Variable By Sensors", "Fixed Landscape", "Fixed Reverse Landscape", "Fixed Portrait", "Fixed Reverse Portrait"};

// The list whose names an enumeration field's values stand for: console_font_size,
// console_font_type and screen_orientation; an empty list for every other field.
std::span<const std::string_view> value_list(Field f);

// True when value is a valid 1-based index of a list of n names.
constexpr bool in_list(std::int32_t value, std::size_t n) { return value >= 1 && static_cast<std::size_t>(value) <= n; }

// The display name of value, or the stored number in decimal when the list has no such entry.
std::string list_name(std::span<const std::string_view> list, std::int32_t value);

// The permission table as stored: two digits, a point, the Android permission name.
// A row's position, not its digits, decides which flag and check box it belongs to.
inline constexpr std::array<std::string_view, 21> permission_table = {
    "00.WRITE_EXTERNAL_STORAGE",
    "01.INTERNET",
    "02.ACCESS_COARSE_LOCATION",
    "03.ACCESS_MOCK_LOCATION",
    "04.ACCESS_FINE_LOCATION",
    "05.ACCESS_LOCATION_EXTRA_COMMANDS",
    "06.VIBRATE",
    "07.WAKE_LOCK",
    "08.CAMERA",
    "09.BLUETOOTH",
    "10.BLUETOOTH_ADMIN",
    "11.RECORD_AUDIO",
    "12.READ_PHONE_STATE",
    "13.READ_SMS",
    "14.SEND_SMS",
    "15.RECEIVE_SMS",
    "16.CALL_PHONE",
    "17.ACCESS_NETWORK_STATE",
    "18.DUMP",
    "19.ACCESS_WIFI_STATE",
    "20.CHANGE_WIFI_STATE",
};

// Name of a permission table row: the stored text from its fourth character on.
std::string permission_name(int row);
// The names of all rows, index = row position.
std::vector<std::string> make_permission_names();
// Caption of permission check box i: lower case, first letter upper, "_" to " ", and with
// three or more spaces the last word dropped (the trailing space stays). Empty past 20.
std::string permission_caption(std::span<const std::string> names, int i);

}  // namespace kerno
