// The record's layout, slot rule, defaults, resets, value lists and permission captions.
#include <gtest/gtest.h>

#include "project/project.h"
#include "project/sink.h"
#include "project/value_lists.h"

using namespace kerno;

// A record dirtied with 0xAB and 0xCD bytes and one resource entry shows which bytes reset_project
// writes: the resource list is emptied, the defaulted fields are set, and every other byte must
// come out zero.
TEST(Record, ResetProjectSetsDefaultsAndZeroesTheRest) {
    Project p;
    p.main.bytes.fill(0xAB);
    p.console.bytes.fill(0xCD);
    p.resources = {"1x"};
    reset_project(p);
    EXPECT_TRUE(p.resources.empty());
    // The splash colour slot at main offset 2633 holds the six digits and a NUL; comparing 7 bytes
    // checks the terminator too.
    const unsigned char* sc = p.main.bytes.data() + 2633;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sc), 7), std::string("FFFFFF\0", 7));
    EXPECT_EQ(get_int(p, Field::splash_display), 1);
    EXPECT_EQ(get_int(p, Field::splash_time_ms), 1500);
    EXPECT_EQ(get_text(p, Field::progress_message), "Standby for initial file loading.");
    EXPECT_EQ(get_text(p, Field::progress_marker), ".");
    EXPECT_EQ(get_text(p, Field::console_font_color), "0xff000000");
    EXPECT_EQ(get_text(p, Field::console_back_color), "0xffffffff");
    EXPECT_EQ(get_text(p, Field::empty_zone_color), "0xff006478");
    EXPECT_EQ(get_int(p, Field::screen_orientation), 1);
    EXPECT_EQ(get_int(p, Field::console_font_size), 2);
    EXPECT_EQ(get_int(p, Field::console_font_type), 1);
    EXPECT_EQ(get_int(p, Field::lined_console), 1);
    // Every byte outside the defaulted fields is zero.
    Project zero;
    // Zeroing each defaulted slot in turn should leave a record equal to a fresh one, so any 0xAB
    // or 0xCD byte left behind fails the test, including one in a field outside this list such as
    // progress_display.
    for (Field f : {Field::splash_color, Field::splash_display, Field::splash_time_ms, Field::progress_message,
                    Field::progress_marker, Field::console_font_color, Field::console_back_color,
                    Field::empty_zone_color, Field::screen_orientation, Field::console_font_size,
                    Field::console_font_type, Field::lined_console}) {
        const FieldInfo& info = field_info(f);
        // field_info gives the block and the byte offset; the slot spans info.size bytes from
        // there.
        unsigned char* b = (info.block == Block::main ? p.main.bytes.data() : p.console.bytes.data()) + info.offset;
        std::fill(b, b + info.size, 0);
    }
    EXPECT_EQ(p.main.bytes, zero.main.bytes);
    EXPECT_EQ(p.console.bytes, zero.console.bytes);
}

// Integers are stored little-endian: 0x01020304 puts 0x04 at main byte 2756 and 0x01 at 2759, and
// -2 in lined_console gives 0xFE at console byte 565 through 0xFF at 568.
TEST(Record, FieldsSitAtTheirOffsets) {
    Project p;
    set_int(p, Field::splash_time_ms, 0x01020304);
    EXPECT_EQ(p.main.bytes[2756], 0x04);
    EXPECT_EQ(p.main.bytes[2759], 0x01);
    set_int(p, Field::lined_console, -2);
    EXPECT_EQ(p.console.bytes[565], 0xFE);
    EXPECT_EQ(p.console.bytes[568], 0xFF);
    // Permissions take four bytes each from main offset 2668, so permission 20 sits at 2668 + 80.
    set_permission(p, 20, 7);
    EXPECT_EQ(p.main.bytes[2668 + 80], 7);
    // console_title starts the console block at offset 0.
    set_text(p, Field::console_title, "T");
    EXPECT_EQ(p.console.bytes[0], 'T');
    EXPECT_EQ(get_int(p, Field::lined_console), -2);
}

// app_name is the 260-byte slot at main offset 0, which is why the fill below reaches it.
TEST(Record, TextSlotRule) {
    Project p;
    // No NUL in the slot: all 260 bytes.
    std::fill_n(p.main.bytes.data(), 260, 'a');
    EXPECT_EQ(get_text(p, Field::app_name), std::string(260, 'a'));
    // Storing a longer value keeps N-1 characters; bytes behind the NUL stay.
    set_text(p, Field::app_name, std::string(300, 'b'));
    EXPECT_EQ(get_text(p, Field::app_name), std::string(259, 'b'));
    set_text(p, Field::app_name, "xy");
    EXPECT_EQ(get_text(p, Field::app_name), "xy");
    // Only "xy" and its NUL are written, so byte 3 still holds a 'b' from the 259-character value.
    EXPECT_EQ(p.main.bytes[3], 'b');
    // A NUL in the first byte reads as an empty text whatever follows it.
    p.main.bytes[0] = 0;
    EXPECT_EQ(get_text(p, Field::app_name), "");
    // An 11-byte slot.
    set_text(p, Field::version_code, "123456789012345");
    // Fifteen characters keep 10, the eleventh byte going to the NUL.
    EXPECT_EQ(get_text(p, Field::version_code), "1234567890");
}

// The expected record is fully reset and given the same five values outside the look and feel, so
// a byte-for-byte match shows reset_look_and_feel restores the nine look-and-feel fields and
// leaves splash time, image and progress settings as they were.
TEST(Record, ResetLookAndFeelTouchesOnlyItsNineFields) {
    Project p;
    reset_project(p);
    set_int(p, Field::splash_display, 0);
    set_text(p, Field::splash_color, "123456");
    set_int(p, Field::screen_orientation, 3);
    set_text(p, Field::console_font_color, "0xff111111");
    set_text(p, Field::console_back_color, "0xff222222");
    set_text(p, Field::empty_zone_color, "0xff333333");
    set_int(p, Field::console_font_type, 3);
    set_int(p, Field::console_font_size, 3);
    set_int(p, Field::lined_console, 0);
    set_int(p, Field::splash_time_ms, 42);
    set_text(p, Field::splash_image, "s.png");
    set_int(p, Field::progress_display, 1);
    set_text(p, Field::progress_message, "m");
    set_text(p, Field::progress_marker, "#");
    Project expected;
    reset_project(expected);
    set_int(expected, Field::splash_time_ms, 42);
    set_text(expected, Field::splash_image, "s.png");
    set_int(expected, Field::progress_display, 1);
    set_text(expected, Field::progress_message, "m");
    set_text(expected, Field::progress_marker, "#");
    reset_look_and_feel(p);
    EXPECT_EQ(p.main.bytes, expected.main.bytes);
    EXPECT_EQ(p.console.bytes, expected.console.bytes);
}

// An entry's first character is its selection flag, '1' for selected, and a trailing '/' marks a
// folder; resource_path drops that first character, and an empty entry stays empty.
TEST(Record, ResourceEntryKinds) {
    EXPECT_TRUE(resource_is_folder("0lum-quill/data/"));
    EXPECT_FALSE(resource_is_selected("0lum-quill/data/"));
    EXPECT_FALSE(resource_is_folder("0lum-quill/data"));
    EXPECT_TRUE(resource_is_selected("1lum-quill/data"));
    EXPECT_FALSE(resource_is_folder(""));
    EXPECT_EQ(resource_path("1abc"), "abc");
    EXPECT_EQ(resource_path(""), "");
}

// A value with no name in a list shows as its decimal number, down to INT_MIN written in full.
TEST(ValueLists, NamesAndOutOfRangeValues) {
    EXPECT_EQ(list_name(font_size_names, 2), "Medium");
    EXPECT_EQ(list_name(orientation_names, 5), "Fixed Reverse Portrait");
    EXPECT_EQ(list_name(console_font_faces, 3), "Times New Roman");
    EXPECT_EQ(list_name(font_type_names, 0), "0");
    EXPECT_EQ(list_name(orientation_names, 6), "6");
    EXPECT_EQ(list_name(font_size_names, -2147483647 - 1), "-2147483648");
}

TEST(Permissions, NamesByPosition) {
    const std::vector<std::string> names = make_permission_names();
    // There are 21 names in a fixed order; checkbox i takes names[i].
    ASSERT_EQ(names.size(), 21u);
    EXPECT_EQ(names[0], "WRITE_EXTERNAL_STORAGE");
    EXPECT_EQ(names[5], "ACCESS_LOCATION_EXTRA_COMMANDS");
    EXPECT_EQ(names[18], "DUMP");
    EXPECT_EQ(names[20], "CHANGE_WIFI_STATE");
}

TEST(Permissions, Captions) {
    const std::vector<std::string> names = make_permission_names();
    const char* expected[21] = {"Write external storage", "Internet", "Access coarse location",
                                "Access mock location", "Access fine location", "Access location extra ",
                                "Vibrate", "Wake lock", "Camera", "Bluetooth", "Bluetooth admin", "Record audio",
                                "Read phone state", "Read sms", "Send sms", "Receive sms", "Call phone",
                                "Access network state", "Dump", "Access wifi state", "Change wifi state"};
    for (int i = 0; i < 21; ++i) EXPECT_EQ(permission_caption(names, i), expected[i]) << "box " << i;
    // Indices outside 0 to 20 give an empty caption rather than reading past the list.
    EXPECT_EQ(permission_caption(names, 21), "");
    EXPECT_EQ(permission_caption(names, -1), "");
}

TEST(Record, ResourceListFromAFileTakesNewEntries) {
    // A loaded list keeps the file's bytes; the last entry's text may be cut off by the end
    // and entries past the stored ones are empty. Adding an entry keeps all of that.
    std::string file = "HEADER..";
    // The offsets are taken before each entry is appended, so they are 8 and 13, where each
    // entry's 2-byte length word begins.
    const std::vector<std::uint64_t> starts = {file.size(), file.size() + 5};
    file += std::string("\x03\x00" "1ab", 5);
    // The length word claims 5 bytes but the file ends after 2, so the entry reads as "0c".
    file += std::string("\x05\x00" "0c", 4);  // text of 5 bytes, 2 there
    ResourceList list;
    // adopt is told of 4 entries while only 2 starts exist; the last two come out empty.
    list.adopt(file, starts, 4);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list, (ResourceList{"1ab", "0c", "", ""}));
    // A 70000-byte entry and a folder entry are appended behind the adopted four, whose texts stay
    // as loaded.
    list.push_back(std::string(70000, 'x'));
    list.push_back("1d/");
    EXPECT_EQ(list, (ResourceList{"1ab", "0c", "", "", std::string(70000, 'x'), "1d/"}));
    EXPECT_FALSE(list == (ResourceList{"1ab", "0c", "", "", std::string(70000, 'x')}));
    std::vector<std::string> seen(list.begin(), list.end());
    EXPECT_EQ(seen.back(), "1d/");
    // set replaces one entry in place; the pops and push after it show the list shrinking and
    // growing at its end.
    list.set(2, "0e");
    EXPECT_EQ(list, (ResourceList{"1ab", "0c", "0e", "", std::string(70000, 'x'), "1d/"}));
    list.pop_back();
    list.pop_back();
    list.push_back("1f");
    EXPECT_EQ(list, (ResourceList{"1ab", "0c", "0e", "", "1f"}));
}

// The sink buffers appended bytes up to CAPACITY and hands them to the drain when full; a failing
// drain records its reason, and from then on the sink drops all input.
TEST(Sink, DrainsInPiecesAndStopsAtTheFirstFailure) {
    std::string drained;
    int calls = 0;
    bool fail = false;
    Sink sink([&](std::string_view bytes, std::string& reason) {
        ++calls;
        if (fail) {
            reason = "disk full";
            return false;
        }
        drained.append(bytes);
        return true;
    });
    const std::string line(1000, 'x');
    for (int i = 0; i < 3000; ++i) sink.append(line);
    EXPECT_EQ(calls, 2) << "a drain per full buffer";
    EXPECT_LE(sink.text().size(), Sink::CAPACITY);
    // flush drains what is left in the buffer, the third call.
    ASSERT_TRUE(sink.flush());
    EXPECT_EQ(drained.size(), 3000u * 1000u);
    fail = true;
    sink.put('y');
    EXPECT_FALSE(sink.flush());
    // The reason is the text the callback wrote into its reason argument.
    EXPECT_EQ(sink.reason(), "disk full");
    for (int i = 0; i < 3000; ++i) sink.append(line);  // dropped: nothing grows, nothing more is tried
    EXPECT_FALSE(sink.flush());
    // Four calls: two full-buffer drains, the successful flush and the failed one; the later
    // appends and flush never reach the drain.
    EXPECT_EQ(calls, 4);
    // Dropped bytes are not kept in the buffer either.
    EXPECT_EQ(sink.text(), "");
    // Without a destination everything is kept.
    Sink kept;
    for (int i = 0; i < 3000; ++i) kept.append(line);
    // With no drain, flush succeeds and text() holds all 3,000,000 bytes.
    EXPECT_TRUE(kept.flush());
    EXPECT_EQ(kept.text().size(), 3000u * 1000u);
}
