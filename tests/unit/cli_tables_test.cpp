// kerno-lum's tables: the parser, the help and the ordered runner agree with them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "cli/generate.h"
#include "cli/options.h"
#include "cli/ordered_runner.h"

using namespace kerno;

namespace {

// A value the option takes, so that the parser gets as far as the option's own checks.
std::string sample_value(const OptionRow& row) {
    // Each option named here gets a value that its own check accepts; any other option that takes
    // a value gets "v", and the tests below expect that to be accepted as free text.
    if (row.name == "--codepage") return "1252";
    if (row.name == "--jobs") return "2";
    if (row.name == "--set") return "app_name=x";
    if (row.name == "--color") return "never";
    if (row.name == "--format") return "sarif";
    return "v";
}

// What an option needs beside it to be taken alone: convert takes --strict only with --check.
std::vector<std::string> companions(const CommandRow& command, const OptionRow& row) {
    // Without --check, convert refuses --strict with "--strict needs --check with convert", so
    // without this companion the loop would wrongly read that refusal as the option not being
    // taken.
    if (command.id == CommandId::convert && row.name == "--strict") return {"--check"};
    return {};
}

}  // namespace

// For every command and every non-global option, a command line is built from the command's name,
// the option, its sample value, any companions and enough projects, and it must parse exactly when
// takes_option says the command takes the option.
TEST(CliTables, EveryOptionIsTakenExactlyByItsCommandsAndListedInTheirHelp) {
    for (const CommandRow& command : command_table()) {
        const std::string usage = command_usage(command);
        for (const OptionRow& row : option_table()) {
            if (is_global(row)) continue;  // alone on the line: GlobalRowsStandAlone
            Options o;
            o.command = &command;
            // The argument list begins with the command's own name, as every parse_options call in
            // these tests does.
            std::vector<std::string> args{std::string(command.name), std::string(row.name)};
            if (takes_value(row)) args.push_back(sample_value(row));
            for (const std::string& c : companions(command, row)) args.push_back(c);
            args.push_back("a.lum");
            // Commands with min_projects of 2 need a second project, or the project count check
            // would give a problem that hides the option's own result.
            if (command.min_projects == 2) args.push_back("b.lum");
            const std::string problem = parse_options(args, o);
            const bool takes = takes_option(command, row);
            // The message names the command, the option and the problem text, so one failing pair
            // among the whole table can be found.
            EXPECT_EQ(problem.empty(), takes) << command.name << " " << row.name << ": " << problem;
            if (!takes) {
                // A refused option must give this exact text, not some other complaint raised
                // before the option was looked at.
                EXPECT_EQ(problem, "unknown option for " + std::string(command.name) + ": " + std::string(row.name));
            }
            // The synopsis and the option list of COMMAND --help name exactly its options.
            EXPECT_EQ(usage.find("[" + std::string(row.name)) != std::string::npos, takes) << command.name << row.name;
            // "[" and the name mark the option's place in the synopsis; a new line, two spaces and
            // the name mark its entry in the option list.
            EXPECT_EQ(usage.find("\n  " + std::string(row.name)) != std::string::npos, takes) << command.name << row.name;
        }
        // The whole usage names each command as "kerno-lum NAME ", and the whole help opens a
        // section for each command with "NAME: " at the start of a line.
        EXPECT_NE(whole_usage().find("kerno-lum " + std::string(command.name) + " "), std::string::npos);
        EXPECT_NE(whole_help().find("\n" + std::string(command.name) + ": "), std::string::npos);
    }
    // Every non-global option must also appear in the whole help, whichever commands take it.
    for (const OptionRow& row : option_table())
        if (!is_global(row)) {
            EXPECT_NE(whole_help().find("\n  " + std::string(row.name)), std::string::npos) << row.name;
        }
}

// Parsing each option a command takes must change the member of Options that the row names, so a
// row that points at the wrong member is caught.
TEST(CliTables, EveryRowSetsItsMemberOfOptions) {
    for (const CommandRow& command : command_table())
        for (const OptionRow& row : option_table()) {
            if (is_global(row) || !takes_option(command, row)) continue;
            Options o;
            o.command = &command;
            std::vector<std::string> args{std::string(command.name), std::string(row.name)};
            if (takes_value(row)) args.push_back(sample_value(row));
            for (const std::string& c : companions(command, row)) args.push_back(c);
            // min_projects copies of "a.lum" give exactly the count the command needs, one for
            // check and two for diff.
            args.insert(args.end(), command.min_projects, "a.lum");
            ASSERT_EQ(parse_options(args, o), "") << command.name << " " << row.name;
            // row.field holds a pointer to a member of Options; std::visit passes the held pointer
            // to the lambda, and o.*member is compared with the same member of a default Options.
            std::visit([&](auto member) { EXPECT_NE(o.*member, Options{}.*member) << row.name; }, row.field);
        }
}

// find_global takes only exact global words and the "--generate=KIND" form; "--gen",
// "--generatex", a value on --help or --version, a command name and a non-global option all give
// nullptr.
TEST(CliTables, GlobalRowsStandAlone) {
    for (const std::string word : {"--help", "-h", "--version", "--generate", "--generate=man"})
        EXPECT_NE(find_global(word), nullptr) << word;
    for (const std::string word : {"--help=x", "--version=x", "--gen", "--generatex", "show", "--json"})
        EXPECT_EQ(find_global(word), nullptr) << word;
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"-h", "x"}, "-h takes no other arguments"},
        {{"--version", "x"}, "--version takes no other arguments"},
        {{"--generate=man", "x"}, "--generate takes one KIND: man, complete-bash, complete-zsh, complete-fish or "
                                  "complete-powershell"},
        {{"--generate="}, "--generate takes one KIND: man, complete-bash, complete-zsh, complete-fish or "
                          "complete-powershell"},
        {{"--generate", "bash"}, "--generate takes man, complete-bash, complete-zsh, complete-fish or "
                                 "complete-powershell, not bash"},
        {{"--generate=complete-fish"}, ""},
    };
    // parse_global returns the problem text, and an empty string means accepted: "--generate="
    // with no kind gives the list of kinds, while an unknown kind given after a space is named
    // after "not".
    for (const auto& c : cases) {
        Options o;
        EXPECT_EQ(parse_global(c.args, o), c.problem) << c.args[0];
    }
    Options o;
    // The kind may also follow --generate as a separate argument, and it sets o.generate.
    ASSERT_EQ(parse_global({"--generate", "complete-zsh"}, o), "");
    EXPECT_EQ(o.generate, GenerateKind::complete_zsh);
    // After a command only --help is taken, and alone.
    for (const CommandRow& command : command_table()) {
        Options help;
        help.command = &command;
        // After a command, -h sets help and parses without a problem, while --version and
        // --generate are refused as unknown options for that command.
        EXPECT_EQ(parse_options({std::string(command.name), "-h"}, help), "");
        EXPECT_TRUE(help.help);
        for (const std::string global : {"--version", "--generate"}) {
            Options other;
            other.command = &command;
            EXPECT_EQ(parse_options({std::string(command.name), global}, other),
                      "unknown option for " + std::string(command.name) + ": " + global);
        }
    }
}

TEST(CliTables, EveryChoiceOfEveryRowIsInTheHelpTheManPageAndEachCompletion) {
    const std::string help = whole_help();
    const std::string man = generate_text(GenerateKind::man);
    for (const OptionRow& row : option_table()) {
        // Every word an option offers must be in all four completion scripts; for
        // OptionKind::choice rows it must also be in the help text and the man page.
        const std::vector<std::string> choices = choice_words(row);
        // Closed choices are told wherever the option is; the code pages are offered.
        for (const std::string& word : choices) {
            if (row.kind == OptionKind::choice) {
                EXPECT_NE(help.find(word), std::string::npos) << row.name << " " << word;
                std::string roffed;  // roff writes "-" as "\-"
                // The man page is searched for the roff form, so a word like "a-b" is looked for
                // as "a\-b".
                for (const char ch : word) roffed += ch == '-' ? std::string("\\-") : std::string(1, ch);
                EXPECT_NE(man.find(roffed), std::string::npos) << row.name << " " << word;
            }
            for (const GenerateKind kind : {GenerateKind::complete_bash, GenerateKind::complete_zsh,
                                            GenerateKind::complete_fish, GenerateKind::complete_powershell}) {
                // The cast turns the kind into a number, which names the completion script that
                // lacks the word.
                EXPECT_NE(generate_text(kind).find(word), std::string::npos)
                    << row.name << " " << word << " in completion " << static_cast<int>(kind);
            }
        }
        if (row.kind == OptionKind::choice) {
            // A choice row with no words would pass the checks above without testing anything, so
            // each one must list at least one word.
            EXPECT_FALSE(choices.empty()) << row.name;
        }
    }
}

// For every value option, "--opt value" and "--opt=value" must parse to the same Options.
TEST(CliTables, EveryValueOptionTakesItsValueAfterAnEqualsSign) {
    for (const CommandRow& command : command_table())
        for (const OptionRow& row : option_table()) {
            if (!takes_value(row) || !takes_option(command, row)) continue;
            const std::vector<std::string> projects(command.min_projects, "a.lum");
            std::vector<std::string> apart{std::string(command.name), std::string(row.name), sample_value(row)};
            // The joined form carries the same sample value after "=", and is followed by the same
            // projects as the separate form.
            std::vector<std::string> joined{std::string(command.name), std::string(row.name) + "=" + sample_value(row)};
            apart.insert(apart.end(), projects.begin(), projects.end());
            joined.insert(joined.end(), projects.begin(), projects.end());
            Options a, b;
            a.command = b.command = &command;
            ASSERT_EQ(parse_options(apart, a), "") << row.name;
            ASSERT_EQ(parse_options(joined, b), "") << row.name;
            // All members that take a value are compared, not only the row's own, so that a value
            // parsed into the wrong member shows up as well.
            EXPECT_EQ(a.apk_folder, b.apk_folder);
            EXPECT_EQ(a.program_folder, b.program_folder);
            EXPECT_EQ(a.output, b.output);
            EXPECT_EQ(a.codepage, b.codepage);
            EXPECT_EQ(a.jobs, b.jobs);
            EXPECT_EQ(a.set_args, b.set_args);
            EXPECT_EQ(a.color, b.color);
            // Comparing projects catches a value that one form took as a project file.
            EXPECT_EQ(a.projects, b.projects) << row.name;
        }
    // The value may hold "="; an empty one names nothing and is refused.
    Options o;
    o.command = find_command("convert");
    // Only the first "=" splits the option from its value, so the value keeps its own "=" signs.
    ASSERT_EQ(parse_options({"convert", "--set=app_name=a=b", "a.lum"}, o), "");
    EXPECT_EQ(o.set_args, std::vector<std::string>{"app_name=a=b"});
    // An empty value after "=" is refused just as a missing one is.
    EXPECT_EQ(parse_options({"convert", "--apk-folder=", "a.lum"}, o), "--apk-folder needs a value");
}

TEST(CliTables, ProjectCountsAndValues) {
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"show", "a", "b"}, "unexpected argument: b"},
        {{"diff", "a", "b", "c"}, "unexpected argument: c"},
        {{"diff", "a"}, "diff needs two project files, A and B"},
        {{"check"}, "check needs a PROJECT file"},
        {{"convert", "a", "b", "c", "--jobs", "3"}, ""},
        {{"convert", "a", "--jobs"}, "--jobs needs a value"},
        {{"convert", "a", "--jobs", "0"}, "--jobs needs a whole number from 1, not 0"},
        {{"convert", "a", "b", "--output", "x"}, "--output takes one PROJECT only"},
        {{"convert", "--", "--output", "-x"}, ""},
        {{"show", "--help", "a"}, "--help takes no other arguments"},
        {{"convert", "a", "--apk-folder", "\xFF"}, "--apk-folder is not UTF-8 text"},
        {{"check", "a", "--format", "xml"}, "--format takes text|json|sarif|github, not xml"},
        {{"check", "a", "--format", "JSON"}, "--format takes text|json|sarif|github, not JSON"},
        {{"show", "a", "--format", "json"}, "unknown option for show: --format"},
        {{"diff", "a", "b", "--strict"}, "unknown option for diff: --strict"},
        {{"copy-list", "a", "--strict"}, "unknown option for copy-list: --strict"},
        {{"check", "a", "--check"}, "unknown option for check: --check"},
        {{"convert", "a", "--strict"}, "--strict needs --check with convert"},
        {{"convert", "a", "--check", "--strict"}, ""},
    };
    for (const auto& c : cases) {
        Options o;
        // The first word chooses the command; the ASSERT makes sure that every case names a real
        // one.
        o.command = find_command(c.args[0]);
        ASSERT_NE(o.command, nullptr);
        EXPECT_EQ(parse_options(c.args, o), c.problem) << c.args[0] << " " << c.args.back();
    }
    // --json is --format json; of the two, the last one given counts.
    for (const auto& [args, format] : std::vector<std::pair<std::vector<std::string>, Format>>{
             {{"check", "a"}, Format::text},
             {{"check", "a", "--json"}, Format::json},
             {{"check", "a", "--json", "--format", "github"}, Format::github},
             {{"check", "a", "--format", "sarif", "--json"}, Format::json},
             {{"check", "a", "--format", "json", "--format", "text"}, Format::text},
         }) {
        Options o;
        o.command = find_command("check");
        // --json and --format write the same member, so the one parsed last sets the format.
        ASSERT_EQ(parse_options(args, o), "");
        EXPECT_EQ(o.format, format) << args.back();
    }
    Options o;
    o.command = find_command("convert");
    // "--" ends the options: "--output" and "-x" after it become projects, and o.output stays
    // empty.
    ASSERT_EQ(parse_options({"convert", "--", "--output", "-x"}, o), "");
    EXPECT_EQ(o.projects, (std::vector<std::string>{"--output", "-x"}));
    EXPECT_FALSE(o.output);
}

TEST(OrderedRunner, EmitsInOrderAndHoldsABoundedNumberOfOutcomes) {
    for (const unsigned jobs : {1u, 2u, 3u, 8u, 40u}) {
        constexpr std::size_t n = 200;
        std::mutex mutex;
        std::size_t finished = 0, emitted = 0, most_held = 0;
        std::vector<std::size_t> order;
        const int status = run_ordered(
            n, jobs,
            [&](std::size_t i) {
                // Later tasks finish first, so that outcomes wait for their turn.
                std::this_thread::sleep_for(std::chrono::microseconds(50 * ((n - i) % 7)));
                const std::lock_guard lock(mutex);
                ++finished;
                // finished − emitted counts the outcomes that are done but not yet emitted; both
                // counters change only under the mutex, so the difference is exact.
                most_held = std::max(most_held, finished - emitted);
                // Only task 11 returns a nonzero first field, and run_ordered's status of 1 is
                // expected from that single outcome.
                return Outcome{static_cast<int>(i == 11), "out" + std::to_string(i), "", ""};
            },
            [&](std::size_t i, Outcome& r) {
                EXPECT_EQ(r.out, "out" + std::to_string(i));
                // A slow reader: an unbounded runner would pile outcomes up meanwhile.
                std::this_thread::sleep_for(std::chrono::microseconds(1000));
                const std::lock_guard lock(mutex);
                ++emitted;
                order.push_back(i);
            });
        EXPECT_EQ(status, 1) << jobs;
        ASSERT_EQ(order.size(), n);
        // Whatever the job count, outcomes reach emit in task index order.
        for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(order[i], i) << jobs;
        // Held: the outcomes waiting for their turn, and the one being emitted.
        EXPECT_LE(most_held, RUN_AHEAD_PER_JOB * jobs + 1) << jobs;
    }
}

TEST(OrderedRunner, ATaskThatThrowsGivesStatusOneAndTheOthersStillRun) {
    std::atomic<int> ran{0};
    std::vector<std::string> failures;
    const int status = run_ordered(
        5, 2,
        [&](std::size_t i) {
            ++ran;
            // The thrown exception becomes that outcome's failure text, taken from its message;
            // the other four tasks still run and the status is 1.
            if (i == 2) throw std::runtime_error("out of memory");
            return Outcome{};
        },
        [&](std::size_t, Outcome& r) { failures.push_back(r.failure); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ran, 5);
    EXPECT_EQ(failures, (std::vector<std::string>{"", "", "out of memory", "", ""}));
}

TEST(OrderedRunner, WorkersThatCannotStart) {
    // Of the workers asked for, only `start` can start. None: the reason first, then every
    // task undone, none run. Some: fewer workers run every task.
    struct Case {
        unsigned jobs;
        unsigned start;
    };
    for (const Case c : {Case{3, 0}, Case{1, 0}, Case{4, 1}, Case{4, 3}}) {
        SCOPED_TRACE(testing::Message() << c.jobs << " jobs, " << c.start << " start");
        unsigned started = 0;
        // run_ordered launches each worker through this function; it throws once c.start workers
        // have started, so Case{4, 1} starts one worker and fails on the second.
        const StartWorker start = [&](std::function<void()> work) {
            if (started == c.start) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            ++started;
            // A std::jthread joins on destruction, so no worker outlives the runner.
            return std::jthread(std::move(work));
        };
        std::atomic<int> ran{0};
        std::vector<std::string> events;
        const int status = run_ordered(
            6, c.jobs,
            [&](std::size_t) {
                ++ran;
                return Outcome{};
            },
            [&](std::size_t i, Outcome& r) { events.push_back(std::to_string(i) + ":" + r.failure); },
            [&](const std::string& reason) { events.push_back("no worker: " + reason); }, start);
        // With no worker started, the reason comes first, then each of the 6 tasks is emitted with
        // "not done"; with at least one worker, all 6 run with no failure and the status is 0.
        if (c.start == 0) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(ran, 0);
            EXPECT_EQ(events, (std::vector<std::string>{"no worker: " + std::make_error_code(std::errc::resource_unavailable_try_again).message(),
                                                        "0:not done", "1:not done", "2:not done", "3:not done",
                                                        "4:not done", "5:not done"}));
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(ran, 6);
            EXPECT_EQ(events, (std::vector<std::string>{"0:", "1:", "2:", "3:", "4:", "5:"}));
        }
    }
}
