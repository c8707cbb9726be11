// kerno-lum's entry: parses a command line against the tables and dispatches it to a global
// option or a command's handler.
#include "cli/kerno_lum.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/commands.h"
#include "cli/generate.h"
#include "cli/options.h"
#include "version.h"

namespace kerno {
namespace {

// A usage error: the message and where help is, for the command when there is one.
int usage_error(Sink& err, bool color, const std::string& message, const CommandRow* command) {
    say(color, err, message);
    err.append(command ? "Try 'kerno-lum " + std::string(command->name) + " --help'.\n"
                       : std::string("Try 'kerno-lum --help'.\n"));
    return 2;
}

bool use_color(std::optional<ColorMode> mode, bool terminal, const CliEnv& env) {
    const ColorMode chosen = mode.value_or(ColorMode::automatic);
    return chosen == ColorMode::always ||
           (chosen == ColorMode::automatic && terminal && !env.no_color && !env.dumb_terminal);
}

// A global option alone: --help, --version or --generate KIND.
int run_global(const std::vector<std::string>& args, const CliEnv& env, Sink& out, Sink& err) {
    Options o;
    if (const std::string problem = parse_global(args, o); !problem.empty())
        return usage_error(err, use_color(std::nullopt, env.stderr_is_terminal, env), problem, nullptr);
    if (o.version) out.append("kerno-lum " KERNO_VERSION "\n");
    else if (o.generate) out.append(generate_text(*o.generate));
    else out.append(whole_help());
    return 0;
}

// A parsed command's call, its --set values checked and converted in the code page before
// any project is read; returns a problem, or empty.
std::string prepare_call(Call& call) {
    const Options& o = call.options;
    if (call.env.stdin_is_terminal && std::find(o.projects.begin(), o.projects.end(), "-") != o.projects.end())
        return "standard input (-) is a terminal: pipe a project in or name a file";
    for (const std::string& assignment : o.set_args) {
        FieldSetting setting;
        if (const SettingProblem problem = parse_field_setting(assignment, call.codepage, setting))
            return setting_message(problem);
        call.settings.push_back(std::move(setting));
    }
    return {};
}

int run_command(const std::vector<std::string>& args, const CliEnv& env, Sink& out, Sink& err) {
    if (args.empty()) return usage_error(err, use_color(std::nullopt, env.stderr_is_terminal, env), "no command given", nullptr);
    if (find_global(args[0])) return run_global(args, env, out, err);
    Options o;
    o.command = find_command(args[0]);
    if (!o.command)
        return usage_error(err, use_color(std::nullopt, env.stderr_is_terminal, env), unknown_command(args[0]), nullptr);
    const std::string problem = parse_options(args, o);
    Call call{o, env, o.codepage.value_or(env.codepage), {}};
    call.color_out = use_color(o.color, env.stdout_is_terminal, env);
    call.color_err = use_color(o.color, env.stderr_is_terminal, env);
    if (!problem.empty()) return usage_error(err, call.color_err, problem, o.command);
    if (o.help) {
        out.append(command_usage(*o.command));
        return 0;
    }
    if (const std::string unusable = prepare_call(call); !unusable.empty())
        return usage_error(err, call.color_err, unusable, o.command);
    return o.command->run(call, out, err);
}

}  // namespace

int run_kerno_lum(const std::vector<std::string>& args, const CliEnv& env, Sink& out, Sink& err) {
    int status = run_command(args, env, out, err);
    if (!out.flush()) {
        err.append(message_prefix(use_color(std::nullopt, env.stderr_is_terminal, env)) + "write error: " +
                   out.reason() + "\n");
        // diff's 1 means "they differ": its trouble is 2, as diff(1)'s.
        const CommandRow* command = args.empty() ? nullptr : find_command(args[0]);
        status = command && command->id == CommandId::diff ? 2 : 1;
    }
    err.flush();
    return status;
}

Sink::Drain stream_drain(std::FILE* stream) {
    return [stream](std::string_view bytes, std::string& reason) {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() && std::fflush(stream) == 0) return true;
        reason = errno ? std::strerror(errno) : "the stream refused the bytes";
        return false;
    };
}

}  // namespace kerno
