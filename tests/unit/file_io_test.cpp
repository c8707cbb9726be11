// The file module on real files in a temporary folder: what a write replaces, what a read
// refuses, which paths name the same file, and the cleanup on an interrupt.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include "project/file_io.h"
#include "tests/unit/fixture.h"
#include "tests/unit/support.h"

using namespace kerno;
using namespace kerno::fixture;
namespace fs = std::filesystem;

using FileIo = TempFolder;
using FileIoDeathTest = TempFolder;

TEST_F(FileIo, FilesAreComparedByIdentityNotName) {
    write_file(path("p.lum"), "project");
    write_file(path("copy.lum"), "project");
    fs::create_directories(path("sub"));
    std::error_code ec;
    fs::create_hard_link(path("p.lum"), path("hard.lum"), ec);
    ASSERT_FALSE(ec) << ec.message();
    struct Case {
        std::string a, b;
        bool same;
    };
    const std::vector<Case> cases = {
        {path("p.lum"), path("p.lum"), true},
        {path("p.lum"), dir + "/./p.lum", true},
        {path("p.lum"), dir + "/sub/../p.lum", true},
        {path("p.lum"), path("hard.lum"), true},
        {path("p.lum"), path("copy.lum"), false},
#ifdef _WIN32
        {path("p.lum"), path("P.LUM"), true},
        {path("p.lum"), dir + "\\p.lum", true},
#else
        {path("p.lum"), path("link.lum"), true},
        {path("link.lum"), path("sub/link.lum"), true},
#endif
    };
#ifndef _WIN32
    fs::create_symlink("p.lum", path("link.lum"));
    fs::create_symlink("../link.lum", path("sub/link.lum"));
    fs::create_symlink("nowhere.lum", path("dangling.lum"));
#endif
    for (const Case& c : cases) {
        FileId a, b;
        std::string reason;
        ASSERT_EQ(look_up_file(c.a, a, reason), Lookup::found) << c.a << ": " << reason;
        ASSERT_EQ(look_up_file(c.b, b, reason), Lookup::found) << c.b << ": " << reason;
        EXPECT_EQ(a == b, c.same) << c.a << " vs " << c.b;
    }
    // Nothing there is missing; a path that cannot be looked up is a failure, never "missing".
    FileId id;
    std::string reason;
    EXPECT_EQ(look_up_file(path("missing.lum"), id, reason), Lookup::missing);
#ifndef _WIN32
    EXPECT_EQ(look_up_file(path("dangling.lum"), id, reason), Lookup::missing);
    EXPECT_EQ(look_up_file(path("p.lum/x"), id, reason), Lookup::failed);
    EXPECT_EQ(reason, std::strerror(ENOTDIR));
#endif
}

// A check's lookups through folder listings give what a lookup per path gives, reasons
// included, and a path in a folder that lists is answered from the listing alone.
TEST_F(FileIo, ListedFoldersAnswerAsLookupsPerPath) {
    write_file(path("f.bas"), "x");
    fs::create_directories(path("sub/deeper"));
    write_file(path("sub/g.png"), "x");
    struct Case {
        std::string name;
        Lookup lookup;
        bool listed;  // answered from the listing, without a lookup of the path
    };
    std::vector<Case> cases = {
        {"f.bas", Lookup::found, true},
        {".", Lookup::missing, false},  // a "." or ".." step in the folder just listed
        {"..", Lookup::missing, false},
        {"sub/g.png", Lookup::found, true},
        {"nope.bas", Lookup::missing, false},     // not listed: the lookup tells
        {"sub/deeper", Lookup::missing, true},    // a folder is not a file
        {"none/x.bas", Lookup::missing, false},   // the folder does not list
#ifdef _WIN32
        {"f.bas/x", Lookup::missing, false},  // Windows: the path is not found
        {"f.bas/", Lookup::missing, false},
#else
        {"f.bas/x", Lookup::failed, false},  // a file where a folder should be
        {"f.bas/", Lookup::failed, false},
#endif
        {"sub/", Lookup::missing, false},
        {"sub/../f.bas", Lookup::found, false},
        {"sub/./g.png", Lookup::found, false},
#ifdef _WIN32
        {"F.BAS", Lookup::found, true},
        {"SUB\\G.PNG", Lookup::found, true},
#else
        {"F.BAS", Lookup::missing, false},
        {"sub\\g.png", Lookup::missing, false},  // "\" is part of a name
        {"link.bas", Lookup::found, false},       // links are followed, as stat follows them
        {"dangling.bas", Lookup::missing, false},
        {"sub/link/g.png", Lookup::found, true},  // through a link to a folder
#endif
    };
#ifndef _WIN32
    fs::create_symlink("f.bas", path("link.bas"));
    fs::create_symlink("nowhere.bas", path("dangling.bas"));
    fs::create_symlink(".", path("sub/link"));
#endif
    FolderCache cache;  // one for all, as for one check: later rows use folders listed before
    for (const Case& c : cases) {
        std::string expected_reason, reason;
        const Lookup expected = look_up_non_folder(path(c.name), expected_reason);
        int per_path = 0;
        const Lookup got = look_up_listed(cache, path(c.name), reason, [&](const std::string& p, std::string& r) {
            ++per_path;
            return look_up_non_folder(p, r);
        });
        EXPECT_EQ(expected, c.lookup) << c.name;
        EXPECT_EQ(got, expected) << c.name;
        EXPECT_EQ(reason, expected_reason) << c.name;
        EXPECT_EQ(per_path == 0, c.listed) << c.name;
    }
}

#ifndef _WIN32
// A folder that cannot be read, or read but not searched, fails each path's lookup; the
// listing stands in for neither.
TEST_F(FileIo, FoldersWithoutPermissionAnswerAsLookupsPerPath) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    for (const mode_t mode : {0300, 0600, 0000}) {
        clear();
        fs::create_directories(path("locked"));
        write_file(path("locked/f.bas"), "x");
        ASSERT_EQ(::chmod(path("locked").c_str(), mode), 0);
        for (const char* name : {"locked/f.bas", "locked/nope.bas"}) {
            FolderCache cache;
            std::string expected_reason, reason;
            const Lookup expected = look_up_non_folder(path(name), expected_reason);
            EXPECT_EQ(look_up_listed(cache, path(name), reason, look_up_non_folder), expected) << name << " " << mode;
            EXPECT_EQ(reason, expected_reason) << name << " " << mode;
        }
        ::chmod(path("locked").c_str(), 0700);
    }
}
#endif

// The guard answers for the first project, in the order given, that decides a target: the
// project the target is, or one that could not be looked up.
TEST_F(FileIo, GuardNamesTheFirstProjectThatDecides) {
    write_file(path("a.lum"), "a");
    write_file(path("b.lum"), "b");
    ProjectIdentity unknown{path("u.lum"), Lookup::failed, {}, "Input/output error"};
    const struct {
        std::vector<ProjectIdentity> projects;
        std::string target;
        std::string reason;  // empty: spared
    } cases[] = {
        {{identify_project(path("a.lum")), identify_project(path("b.lum"))}, path("b.lum"),
         "it is the project file " + path("b.lum")},
        {{identify_project(path("a.lum"))}, path("new.xml"), ""},
        {{identify_project(path("a.lum"))}, path("b.lum"), ""},
        {{identify_project(path("b.lum")), unknown}, path("b.lum"), "it is the project file " + path("b.lum")},
        {{unknown, identify_project(path("b.lum"))}, path("b.lum"),
         "cannot tell whether it is the project file " + path("u.lum") + ": Input/output error"},
        {{identify_project(path("b.lum")), identify_project(path("b.lum"))}, path("b.lum"),
         "it is the project file " + path("b.lum")},
    };
    for (const auto& c : cases) {
        const ProjectGuard guard = make_project_guard(c.projects);
        std::string reason;
        EXPECT_EQ(target_spares_projects(c.target, guard, reason), c.reason.empty()) << c.target;
        if (!c.reason.empty()) {
            EXPECT_EQ(reason, c.reason);
        }
    }
}

TEST_F(FileIo, ReplacingKeepsNoTemporaryFile) {
    write_file(path("out.xml"), "old");
    std::string reason;
    ASSERT_TRUE(write_file_atomic(path("out.xml"), "new", reason)) << reason;
    EXPECT_EQ(read_file_or_empty(path("out.xml")), "new");
    // Abandoned: the earlier file stays, the temporary file goes.
    {
        OutputFile file;
        ASSERT_TRUE(open_output(path("out.xml"), file, reason)) << reason;
        ASSERT_TRUE(write_output(file, "half", reason)) << reason;
    }
    EXPECT_EQ(read_file_or_empty(path("out.xml")), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"out.xml"});
}

#ifdef _WIN32

TEST_F(FileIo, ReplacingKeepsTheAttributes) {
    write_file(path("s.xml"), "old");
    const std::wstring wide = fs::path(path("s.xml")).wstring();
    ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN));
    // Wine keeps DOS attributes in extended attributes, which not every file system holds.
    if (!(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN))
        GTEST_SKIP() << "the file system keeps no hidden attribute (Wine without extended attributes)";
    std::string reason;
    ASSERT_TRUE(write_file_atomic(path("s.xml"), "script", reason)) << reason;
    EXPECT_EQ(read_file_or_empty(path("s.xml")), "script");
    EXPECT_TRUE(GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(names(), std::vector<std::string>{"s.xml"});
}

TEST_F(FileIo, DeviceIsWrittenDirectlyAndNeverRead) {
    std::string reason;
    EXPECT_TRUE(write_file_atomic("NUL", "script", reason)) << reason;
    std::string bytes;
    EXPECT_FALSE(read_file("NUL", bytes, reason));
    EXPECT_EQ(reason, "not a regular file");
}

#else

TEST_F(FileIo, WritesThroughLinksAndKeepsPermissions) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links;  // link name, what it points to
        const char* existing;  // written before, with existing_mode; nullptr for none
        mode_t existing_mode;
        const char* target;   // the path written
        const char* written;  // where the bytes must land
        mode_t mode;          // the mode it must have then (umask 027)
    };
    const std::vector<Case> cases = {
        {"new file", {}, nullptr, 0, "new.xml", "new.xml", 0640},
        {"private script", {}, "s.xml", 0600, "s.xml", "s.xml", 0600},
        {"open script", {}, "s.xml", 0664, "s.xml", "s.xml", 0664},
        {"absolute link", {{"l.xml", "@real/s.xml"}}, "real/s.xml", 0600, "l.xml", "real/s.xml", 0600},
        {"chain of relative links",
         {{"a.xml", "b.xml"}, {"b.xml", "real/c.xml"}, {"real/c.xml", "s.xml"}},
         "real/s.xml", 0604, "a.xml", "real/s.xml", 0604},
        {"link to nothing yet", {{"l.xml", "real/new.xml"}}, nullptr, 0, "l.xml", "real/new.xml", 0640},
    };
    const mode_t old_mask = ::umask(027);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        fs::create_directories(path("real"));
        if (c.existing) {
            write_file(path(c.existing), "old");
            ::chmod(path(c.existing).c_str(), c.existing_mode);
        }
        for (const auto& [link, to] : c.links)
            fs::create_symlink(to[0] == '@' ? path(to + 1) : std::string(to), path(link));
        std::string reason;
        ASSERT_TRUE(write_file_atomic(path(c.target), "script", reason)) << reason;
        EXPECT_EQ(read_file_or_empty(path(c.written)), "script");
        struct stat st {};
        ASSERT_EQ(::lstat(path(c.written).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
        for (const auto& [link, to] : c.links) EXPECT_TRUE(fs::is_symlink(path(link))) << link;
        for (const std::string& name : names()) EXPECT_EQ(name.find(".kerno-lum-"), std::string::npos) << name;
    }
    ::umask(old_mask);
}

TEST_F(FileIo, TemporaryFileHasNoNameUntilItIsComplete) {
    // Nothing by any name while the bytes are written, so a process killed then leaves
    // nothing; the commit adds the target alone. Only where the folder's file system makes
    // files without a name (elsewhere the temporary file is named from the start).
#ifdef O_TMPFILE
    const int probe = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << "no file without a name here: " << std::strerror(errno);
    ::close(probe);
#else
    GTEST_SKIP() << "the system makes no file without a name";
#endif
    struct Case {
        const char* name;
        const char* existing;  // written before with mode 0640; nullptr for none
        const char* target;    // the path written
        const char* written;   // where the bytes must land
        bool meanwhile = false;  // another file is put there between the open and the commit
    };
    const std::vector<Case> cases = {
        {"new file", nullptr, "new.xml", "new.xml"},
        {"new file through a link", nullptr, "l.xml", "real/s.xml"},
        {"new file, another made there meanwhile", nullptr, "new.xml", "new.xml", true},
        {"replacement", "s.xml", "s.xml", "s.xml"},
        {"through a link", "real/s.xml", "l.xml", "real/s.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        fs::create_directories(path("real"));
        fs::create_symlink("real/s.xml", path("l.xml"));
        if (c.existing) {
            write_file(path(c.existing), "old");
            ::chmod(path(c.existing).c_str(), 0640);
        }
        const std::vector<std::string> before = names();
        OutputFile file;
        std::string reason;
        ASSERT_TRUE(open_output(path(c.target), file, reason)) << reason;
        ASSERT_TRUE(write_output(file, "half ", reason)) << reason;
        ASSERT_TRUE(write_output(file, "and the rest", reason)) << reason;
        EXPECT_EQ(names(), before);
        EXPECT_TRUE(file.temp.empty()) << file.temp;
        if (c.meanwhile) write_file(path(c.written), "theirs");
        ASSERT_TRUE(commit_output(file, reason)) << reason;
        std::vector<std::string> after = before;
        if (!c.existing) after.push_back(c.written);
        std::sort(after.begin(), after.end());
        EXPECT_EQ(names(), after);
        EXPECT_EQ(read_file_or_empty(path(c.written)), "half and the rest");
        struct stat st {};
        ASSERT_EQ(::stat(path(c.written).c_str(), &st), 0);
        // A new file has the umask's mode; a replacement keeps the earlier file's.
        if (c.existing) {
            EXPECT_EQ(st.st_mode & 0777, 0640u) << std::oct << (st.st_mode & 0777);
        }
        EXPECT_TRUE(file.temp.empty()) << file.temp;
    }
}

TEST_F(FileIo, OutputsLeaveNoDescriptorOpen) {
    // The temporary file and the replaced file held until the rename are closed however the
    // output ends: committed, abandoned, or destroyed after a failed commit.
    const auto open_descriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
    };
    if (!fs::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc here";
    write_file(path("s.xml"), "old");
    const auto before = open_descriptors();
    std::string reason;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(write_file_atomic(path("s.xml"), "new", reason)) << reason;
        OutputFile abandoned;
        ASSERT_TRUE(open_output(path("s.xml"), abandoned, reason)) << reason;
        abandon_output(abandoned);
        OutputFile failed;
        ASSERT_TRUE(open_output(path("s.xml"), failed, reason)) << reason;
        fs::remove(path("s.xml"));
        fs::create_directory(path("s.xml"));  // the rename over it fails
        EXPECT_FALSE(commit_output(failed, reason));
        fs::remove(path("s.xml"));
        write_file(path("s.xml"), "old");
    }
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(read_file_or_empty(path("s.xml")), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"s.xml"});
}

TEST_F(FileIo, WriteOverTheFileSizeLimitFailsAndLeavesNothing) {
    // With SIGXFSZ ignored (as kerno-lum does), a write past RLIMIT_FSIZE fails with EFBIG
    // instead of ending the process; the output is abandoned and the earlier file kept.
    struct Restore {
        rlimit limit{};
        void (*action)(int) = SIG_DFL;
        ~Restore() {
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, action);
        }
    } restore;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &restore.limit), 0);
    restore.action = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = restore.limit;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    write_file(path("s.xml"), "old");
    for (const char* target : {"new.xml", "s.xml"}) {
        SCOPED_TRACE(target);
        OutputFile file;
        std::string reason;
        ASSERT_TRUE(open_output(path(target), file, reason)) << reason;
        ASSERT_TRUE(write_output(file, std::string(3000, 'x'), reason)) << reason;
        EXPECT_FALSE(write_output(file, std::string(3000, 'y'), reason));
        EXPECT_EQ(reason, std::strerror(EFBIG));
        abandon_output(file);
        EXPECT_TRUE(file.stray.empty()) << file.stray;
        EXPECT_EQ(names(), std::vector<std::string>{"s.xml"});
        EXPECT_EQ(read_file_or_empty(path("s.xml")), "old");
    }
}

TEST_F(FileIo, DevicesAndPipesAreWrittenDirectly) {
    // Through a link of our own to /dev/null: a fault then replaces the link, not the device.
    fs::create_symlink("/dev/null", path("null.xml"));
    std::string reason;
    EXPECT_TRUE(write_file_atomic(path("null.xml"), "script", reason)) << reason;
    EXPECT_TRUE(fs::is_symlink(path("null.xml")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // The reading end first, so that the writer's open does not wait.
    const int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(write_file_atomic(path("fifo"), "script", reason)) << reason;
    char buf[16] = {};
    EXPECT_EQ(::read(reader, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "script");
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(path("fifo")));
    EXPECT_EQ(names(), (std::vector<std::string>{"fifo", "null.xml"}));
}

TEST_F(FileIo, ReadsOnlyRegularFiles) {
    ASSERT_EQ(::mkfifo(path("fifo.lum").c_str(), 0600), 0);  // no writer: opening it would wait
    fs::create_symlink("/dev/zero", path("zero.lum"));
    fs::create_symlink("/dev/null", path("null.lum"));
    for (const char* name : {"fifo.lum", "zero.lum", "null.lum"}) {
        std::string bytes, reason;
        EXPECT_FALSE(read_file(path(name), bytes, reason)) << name;
        EXPECT_EQ(reason, "not a regular file") << name;
    }
    std::string bytes, reason;
    EXPECT_FALSE(read_file(dir, bytes, reason));
    EXPECT_EQ(reason, std::strerror(EISDIR));
}

TEST_F(FileIoDeathTest, InterruptRemovesTheTemporaryFile) {
    write_file(path("out.xml"), "old");
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EXIT(
            {
                remove_temp_file_on_interrupt();
                OutputFile file;
                std::string reason;
                if (!open_output(path("out.xml"), file, reason) || !write_output(file, "half", reason)) ::_exit(3);
                ::raise(sig);
                ::_exit(4);
            },
            ::testing::KilledBySignal(sig), "")
            << sig;
        EXPECT_EQ(names(), std::vector<std::string>{"out.xml"});
        EXPECT_EQ(read_file_or_empty(path("out.xml")), "old");
    }
}

TEST_F(FileIoDeathTest, InterruptRemovesTheTemporaryFilesOfEveryThread) {
    // Many outputs open at once on several threads (kerno-lum --jobs; more than any fixed
    // table would hold), one already committed: the interrupt removes every temporary file
    // and leaves the committed script.
    constexpr std::size_t outputs = 150, threads = 4;
    const auto open_and_interrupt = [&] {
        remove_temp_file_on_interrupt();
        std::vector<OutputFile> files(outputs);
        std::vector<std::thread> workers;
        for (std::size_t t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (std::size_t i = t; i < outputs; i += threads) {
                    std::string reason;
                    if (!open_output(path("out" + std::to_string(i) + ".xml"), files[i], reason) ||
                        !write_output(files[i], "half", reason))
                        ::_exit(3);
                    if (i == 2 && !commit_output(files[i], reason)) ::_exit(3);
                }
            });
        for (std::thread& t : workers) t.join();
        ::raise(SIGTERM);
        ::_exit(4);
    };
    EXPECT_EXIT(open_and_interrupt(), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(names(), std::vector<std::string>{"out2.xml"});
    EXPECT_EQ(read_file_or_empty(path("out2.xml")), "half");
}

#endif
