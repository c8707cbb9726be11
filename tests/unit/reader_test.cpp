// The project file reader: size checks, revisions, resource entries, cut-off data, paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <thread>

#include "project/lum_reader.h"
#include "tests/unit/fixture.h"
#include "tests/unit/support.h"

using namespace kerno;
using namespace kerno::fixture;

namespace {

std::string header(std::int32_t count, std::uint32_t tag = 0x11223344) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>(tag >> (8 * i));
    for (int i = 0; i < 4; ++i) out += static_cast<char>(static_cast<std::uint32_t>(count) >> (8 * i));
    return out;
}

bool parse(const std::string& bytes, Project& p, std::string* reason = nullptr) {
    return parse_project(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), p, reason);
}

// A record whose every main and console byte is set, to see which bytes a load takes.
Project marked() {
    Project p;
    p.main.bytes.fill('m');
    p.console.bytes.fill('c');
    return p;
}

}  // namespace

TEST(Reader, SizeBoundaries) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    };
    const std::string rev3 = lum_bytes(marked(), 3);
    const std::string rev2 = lum_bytes(marked(), 2);
    const std::string rev1 = lum_bytes(marked(), 1);
    const Case cases[] = {
        {"empty file", "", false},
        {"7 bytes", std::string(7, '\0'), false},
        {"header only, N = 0 (revision byte missing)", header(0), false},
        {"N = 0, revision 0", header(0) + '\0', true},
        {"N = -5, revision 4", header(-5) + '\x04', true},
        {"revision 3, 3338 bytes", rev3, true},
        {"revision 3 cut by one byte", rev3.substr(0, rev3.size() - 1), false},
        {"revision 2, 3334 bytes", rev2, true},
        {"revision 2 cut by one byte", rev2.substr(0, rev2.size() - 1), false},
        {"revision 1, 3330 bytes", rev1, true},
        {"revision 1 cut by one byte", rev1.substr(0, rev1.size() - 1), false},
        {"N = 3 needs 8 + 3 bytes before the revision", header(3) + "ab", false},
        {"huge N against a small file", header(0x7FFFFFFF) + std::string(100, '\0'), false},
    };
    EXPECT_EQ(rev3.size(), 3338u);
    EXPECT_EQ(rev2.size(), 3334u);
    EXPECT_EQ(rev1.size(), 3330u);
    for (const Case& c : cases) {
        Project p;
        std::string reason;
        EXPECT_EQ(parse(c.bytes, p, &reason), c.ok) << c.what;
        EXPECT_EQ(reason.empty(), c.ok) << c.what << ": " << reason;
    }
}

// A file too short for the resource entries its header counts says how many it claims: a
// text file's letters read as a count are far beyond its size.
TEST(Reader, RefusalsNameWhatTheFileClaims) {
    const struct {
        std::string bytes, reason;
    } cases[] = {
        {"This is not a project, only a note kept beside the projects; it is ninety-eight bytes long....\r\n\r\n",
         "the file claims 544,434,464 resource entries but holds 98 bytes"},
        {header(3) + "ab", "the file claims 3 resource entries but holds 10 bytes"},
        {header(1), "the file claims 1 resource entry but holds 8 bytes"},
        {header(0x7FFFFFFF) + std::string(1000, '\0'), "the file claims 2,147,483,647 resource entries but holds 1,008 bytes"},
        // Other refusals keep their words.
        {"12345", "the file holds 5 bytes, at least 8 are needed"},
        {header(0), "the file holds 8 bytes, at least 9 are needed"},
    };
    for (const auto& c : cases) {
        Project p;
        std::string reason;
        EXPECT_FALSE(parse(c.bytes, p, &reason)) << c.reason;
        EXPECT_EQ(reason, "not a Kerno APK project: " + c.reason);
    }
    EXPECT_EQ(std::string(cases[0].bytes).size(), 98u);
}

TEST(Reader, RevisionsFillWhatOlderFilesLack) {
    Project source = marked();
    set_int(source, Field::splash_time_ms, 9999);
    set_int(source, Field::encrypt_program, 7);
    for (int revision : {1, 2, 3}) {
        Project p;
        ASSERT_TRUE(parse(lum_bytes(source, static_cast<std::uint8_t>(revision)), p)) << revision;
        EXPECT_EQ(p.revision, revision);
        EXPECT_EQ(get_int(p, Field::splash_time_ms), revision == 3 ? 9999 : 1500) << revision;
        EXPECT_EQ(get_int(p, Field::encrypt_program), revision >= 2 ? 7 : 0) << revision;
        EXPECT_EQ(get_text(p, Field::console_title), std::string(260, 'c'));
        EXPECT_EQ(p.console.bytes, source.console.bytes);
    }
    // Unknown revisions load with every setting at its default.
    for (std::uint8_t revision : {0, 4, 7, 255}) {
        Project p;
        std::string bytes = lum_bytes(source, 3);
        bytes[8] = static_cast<char>(revision);
        ASSERT_TRUE(parse(bytes, p));
        EXPECT_EQ(p.revision, revision);
        EXPECT_EQ(p.main.bytes, defaults().main.bytes);
        EXPECT_EQ(p.console.bytes, defaults().console.bytes);
    }
}

TEST(Reader, ResourceEntries) {
    Project source = defaults();
    source.resources = {"", "1lum-quill/data/a.png", std::string(70000, 'x'), "0lum-quill/data/"};
    Project p;
    ASSERT_TRUE(parse(lum_bytes(source), p));
    EXPECT_EQ(p.resources, source.resources);
    EXPECT_EQ(p.file_tag, source.file_tag);
    // Negative and zero counts give an empty list.
    for (std::int32_t n : {0, -5}) {
        ASSERT_TRUE(parse(header(n) + '\x09', p));
        EXPECT_TRUE(p.resources.empty());
    }
}

TEST(Reader, CutOffDataIsZeroFilledAndEntriesStayEmpty) {
    // Three 50-character entries need 3494 bytes; cut to 3341 the file passes every size
    // check and the console block's last 153 bytes read as zeros.
    Project source = marked();
    source.resources = {std::string(50, 'a'), std::string(50, 'b'), std::string(50, 'c')};
    std::string bytes = lum_bytes(source);
    ASSERT_EQ(bytes.size(), 3494u);
    Project p;
    ASSERT_TRUE(parse(bytes.substr(0, 3341), p));
    EXPECT_EQ(p.resources, source.resources);
    EXPECT_EQ(std::count(p.console.bytes.begin(), p.console.bytes.end(), 0), 153);
    EXPECT_EQ(p.console.bytes[569 - 154], 'c');

    // A length word cut off by the end: that entry and all behind it stay empty. With the
    // entries' texts longer than the file, the text holds only the bytes that are there.
    std::string short_file = header(3);
    append_entry(short_file, "1abc");
    short_file += '\x10';  // half a length word
    short_file += "xxxx";  // padding so the size check (8 + 3 + 1) passes
    // The padding is read as the rest of the length word and a 120-byte text: cut off.
    ASSERT_TRUE(parse(short_file, p));
    ASSERT_EQ(p.resources.size(), 3u);
    EXPECT_EQ(p.resources[0], "1abc");
    EXPECT_EQ(p.resources[1], "xxx");
    EXPECT_EQ(p.resources[2], "");

    // A 65535 length word followed by 0xFFFFFFFF holds only the bytes present.
    std::string huge = header(1) + "\xFF\xFF\xFF\xFF\xFF\xFF" + "hello";
    ASSERT_TRUE(parse(huge, p));
    ASSERT_EQ(p.resources.size(), 1u);
    EXPECT_EQ(p.resources[0], "hello");
}

TEST(Reader, FileEndingInsideALengthConsumesItsBytes) {
    // A length word (or the 32-bit length behind 65535) cut off by the end is read as every
    // fixed-size read is: its bytes are consumed, that entry and all behind it stay empty,
    // and the revision byte is read past the end as 0.
    std::string ab;
    append_entry(ab, "1ab");
    const struct {
        const char* what;
        std::int32_t count;
        std::string body;
        std::vector<std::string> entries;
        int revision;
    } cases[] = {
        {"the end right behind an entry", 2, ab, {"1ab", ""}, 0},
        {"one byte of a length word", 2, ab + "\x07", {"1ab", ""}, 0},
        {"one byte of a length word, more entries", 3, ab + "\x05", {"1ab", "", ""}, 0},
        {"65535 and no length", 1, "\xFF\xFF\x05", {""}, 0},
        {"65535 and two bytes of the length", 1, std::string("\xFF\xFF\x05\x00", 4), {""}, 0},
        {"65535 and three bytes of the length", 1, std::string("\xFF\xFF\x05\x00\x00", 5), {""}, 0},
        {"a whole empty entry, then the revision", 2, ab + std::string("\x00\x00\x07", 3), {"1ab", ""}, 7},
        {"a whole 32-bit length, then the revision", 1, std::string("\xFF\xFF\x00\x00\x00\x00\x07", 7), {""}, 7},
    };
    for (const auto& c : cases) {
        Project p;
        std::string reason;
        ASSERT_TRUE(parse(header(c.count) + c.body, p, &reason)) << c.what << ": " << reason;
        EXPECT_EQ(p.revision, c.revision) << c.what;
        ASSERT_EQ(p.resources.size(), c.entries.size()) << c.what;
        for (std::size_t i = 0; i < c.entries.size(); ++i) EXPECT_EQ(p.resources[i], c.entries[i]) << c.what << " " << i;
    }
}

// What a cut file lacks against the layout it names, and the part it ends in.
TEST(Reader, CutFilesTellWhatTheyLack) {
    Project three = marked();
    three.resources = {std::string(50, 'a'), std::string(50, 'b'), std::string(50, 'c')};
    const std::string whole = lum_bytes(three);  // 3494 bytes: entries 8 to 164, revision 164
    const std::uint64_t console = 165 + 2760;
    Project long_entries = marked();  // the size checks count an entry as one byte
    long_entries.resources = {std::string(3000, 'a'), std::string(3000, 'b')};
    const std::string wide = lum_bytes(long_entries);  // revision at 6012
    std::string ab;
    append_entry(ab, "1ab");  // 5 bytes
    const struct {
        const char* what;
        std::string bytes;
        std::uint64_t missing;
        ByteSpan cut;
    } cases[] = {
        {"a whole file", whole, 0, {}},
        {"bytes behind the settings", whole + "tail", 0, {}},
        {"a whole revision-1 file", lum_bytes(three, 1), 0, {}},
        {"an unknown revision with nothing behind it", header(0) + '\x09', 0, {}},
        {"cut inside the console block", whole.substr(0, 3341), 153, {console, 3341 - console}},
        {"cut inside the main block", wide.substr(0, 7000), wide.size() - 7000, {6013, 987}},
        {"cut right behind the revision byte", wide.substr(0, 6013), 3329, {6013, 0}},
        // Cut before the revision byte: at least a revision-1 file's settings are missing.
        // In the second entry: its 52 bytes, 2 for the third's length word, the revision byte.
        {"cut inside an entry's text", whole.substr(0, 100), 60 + 52 + 2 + 1 + 3321 - 100, {60, 40}},
        {"cut right behind the entries", header(1) + ab, 1 + 3321, {13, 0}},
        {"cut inside a length word, one more entry", header(3) + ab + "\x07", 1 + 2 + 1 + 3321, {13, 1}},
        {"65535 without its length", header(1) + "\xFF\xFF\x05", 3 + 1 + 3321, {8, 3}},
    };
    for (const auto& c : cases) {
        Project p;
        FileLayout layout;
        std::string reason;
        ASSERT_TRUE(parse_project(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), p, &reason,
                                  &layout))
            << c.what << ": " << reason;
        EXPECT_EQ(layout.missing, c.missing) << c.what;
        if (c.missing) {
            EXPECT_EQ(layout.cut, c.cut) << c.what;
        }
    }
    EXPECT_EQ(truncation_message(92), "the file ends 92 bytes before its settings end; the missing bytes read as zeros");
}

TEST(Reader, SpansNameTheBytesThatHoldEachPart) {
    // Every settings byte differs from its neighbours, so a span one byte off shows.
    Project source = defaults();
    for (std::size_t i = 0; i < MAIN_SETTINGS_SIZE; ++i) source.main.bytes[i] = static_cast<unsigned char>(i % 251 + 1);
    for (std::size_t i = 0; i < CONSOLE_SETTINGS_SIZE; ++i) source.console.bytes[i] = static_cast<unsigned char>(i % 241 + 3);
    source.resources = {"", "1lum-quill/data/a.png", std::string(70000, 'x'), "0lum-quill/data/"};
    const auto slot = [&](const FieldInfo& f) {
        const unsigned char* block = f.block == Block::main ? source.main.bytes.data() : source.console.bytes.data();
        return std::string(reinterpret_cast<const char*>(block) + f.offset, f.size);
    };
    const auto at = [](const std::string& bytes, ByteSpan span) { return bytes.substr(span.offset, span.length); };
    for (const std::uint8_t revision : {1, 2, 3}) {
        const std::string bytes = lum_bytes(source, revision);
        Project p;
        FileLayout layout;
        ASSERT_TRUE(parse_project(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), p, nullptr, &layout));
        EXPECT_EQ(layout.size, bytes.size());
        const std::optional<ByteSpan> rev = revision_span(layout);
        ASSERT_TRUE(rev);
        EXPECT_EQ(at(bytes, *rev), std::string(1, static_cast<char>(revision)));
        for (const FieldInfo& f : field_table) {
            const std::optional<ByteSpan> span = field_span(p, layout, f.field);
            // Revision 2 lacks splash_time_ms, revision 1 encrypt_program too.
            const bool held = !(revision < 3 && f.field == Field::splash_time_ms) &&
                              !(revision < 2 && f.field == Field::encrypt_program);
            ASSERT_EQ(span.has_value(), held) << f.name << " " << int(revision);
            if (span) {
                EXPECT_EQ(at(bytes, *span), slot(f)) << f.name << " " << int(revision);
            }
        }
        for (std::size_t i = 0; i < source.resources.size(); ++i) {
            std::string stored;
            append_entry(stored, source.resources[i]);
            const std::optional<ByteSpan> span = p.resources.stored_span(i);
            ASSERT_TRUE(span) << i;
            EXPECT_EQ(at(bytes, *span), stored) << i;
        }
        // An unknown revision holds no settings the reader knows of.
        std::string unknown = bytes;
        unknown[rev->offset] = 9;
        ASSERT_TRUE(parse_project(reinterpret_cast<const unsigned char*>(unknown.data()), unknown.size(), p, nullptr, &layout));
        for (const FieldInfo& f : field_table) EXPECT_FALSE(field_span(p, layout, f.field)) << f.name;
        EXPECT_EQ(revision_span(layout), rev);
    }

    // Cut off by the file's end: a slot or an entry gives the bytes there are, nothing behind.
    Project cut = source;
    cut.resources = {std::string(50, 'a'), std::string(50, 'b'), std::string(50, 'c')};
    std::string bytes = lum_bytes(cut).substr(0, 3341);  // the console block's last 153 bytes cut off
    Project p;
    FileLayout layout;
    ASSERT_TRUE(parse_project(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), p, nullptr, &layout));
    EXPECT_EQ(field_span(p, layout, Field::input_prompt)->length, 569u - 153 - 260);
    EXPECT_FALSE(field_span(p, layout, Field::lined_console));
    std::string entries = header(3);
    append_entry(entries, "1abc");
    entries += std::string("\x10\x00xx", 4);  // a 16-byte text of which 2 bytes are there
    ASSERT_TRUE(parse_project(reinterpret_cast<const unsigned char*>(entries.data()), entries.size(), p, nullptr, &layout));
    EXPECT_EQ(p.resources.stored_span(1), (ByteSpan{14, 4}));
    EXPECT_FALSE(p.resources.stored_span(2));
    EXPECT_FALSE(revision_span(layout));
    // A list with entries of its own no longer lies in the file.
    p.resources.push_back("0x");
    EXPECT_FALSE(p.resources.stored_span(0));
}

TEST(Reader, FileNameRule) {
    EXPECT_EQ(lum_file_name("C:\\p\\demo.lum"), "C:\\p\\demo.lum");
    EXPECT_EQ(lum_file_name("C:\\p\\DEMO.LUM"), "C:\\p\\DEMO.LUM");
    EXPECT_EQ(lum_file_name("C:\\p\\demo.Lum"), "C:\\p\\demo.Lum");
    EXPECT_EQ(lum_file_name("C:\\p\\demo"), "C:\\p\\demo.lum");
    EXPECT_EQ(lum_file_name("x.xml"), "x.xml.lum");
    EXPECT_EQ(lum_file_name("lum"), "lum.lum");
    EXPECT_EQ(lum_file_name(""), ".lum");
}

using ReaderFile = TempFolder;

TEST_F(ReaderFile, LoadFromDisk) {
    const std::string good = path("good.lum");
    write_file(good, lum_bytes(full_project()));

    Project record = minimal_project();
    // Without the extension the reader opens "good.lum" and reports that path.
    LoadResult r = load_project(path("good"), record);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(r.opened_path, good);
    EXPECT_EQ(get_text(record, Field::app_name), "Space Trader");
    EXPECT_EQ(record.resources, full_project().resources);

    // A refused file leaves the caller's record as it was.
    const std::string bad = path("bad.lum");
    write_file(bad, "short");
    const Project before = record;
    r = load_project(bad, record);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.reason.find("5 bytes"), std::string::npos) << r.reason;
    EXPECT_EQ(record.main.bytes, before.main.bytes);
    EXPECT_EQ(record.resources, before.resources);

    // A missing file is refused with the system's reason and never created.
    const std::string missing = path("missing.lum");
    r = load_project(missing, record);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.reason.empty());
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A folder is refused too.
    std::filesystem::create_directories(path("folder.lum"));
    EXPECT_FALSE(load_project(path("folder.lum"), record).ok);
}

// A save that truncates the file first shows it cut short for a moment: read just then, the
// file is read again once it has been quiet, and the whole project is what loads. A file
// that stays cut loads as it is.
TEST_F(ReaderFile, ASaveUnderWayIsWaitedOut) {
    const std::string file = path("saving.lum");
    const std::string whole = lum_bytes(full_project());
    for (const std::string& first : {whole.substr(0, whole.size() - 92), std::string("KLUM")}) {
        write_file(file, first);
        std::thread saver([&] {
            // Well within the 0.3 s the reader waits for a file that looks cut.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            write_file(file, whole);
        });
        Project record;
        const LoadResult r = load_project(file, record);
        saver.join();
        ASSERT_TRUE(r.ok) << r.reason;
        EXPECT_EQ(r.layout.missing, 0u);
        EXPECT_EQ(record.console.bytes, full_project().console.bytes);
    }
    write_file(file, whole.substr(0, whole.size() - 92));
    Project record;
    const LoadResult cut = load_project(file, record);
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(cut.layout.missing, 92u);
}
