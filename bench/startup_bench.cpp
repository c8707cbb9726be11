// Start-up cost of kerno-lum beside cat: runs `cat PROJECT`, `kerno-lum convert PROJECT
// --output -`, `kerno-lum show PROJECT` and `kerno-lum check PROJECT`, each with its standard
// output into a file, interleaved, RUNS times each, and prints the median wall time of each
// and its ratio to cat's. Interleaving spreads the load of a shared machine over all of them.
//
// usage: startup_bench KERNO_LUM PROJECT [RUNS]        (RUNS default 300)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Wall time in nanoseconds of one run of argv, its standard output into out_path; -1 when it
// could not start.
long long run_once(const std::vector<std::string>& argv, const char* out_path) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

long long median(std::vector<long long> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench KERNO_LUM PROJECT [RUNS]\n");
        return 2;
    }
    const std::string lum = argv[1], project = argv[2];
    const int runs = argc > 3 ? std::atoi(argv[3]) : 300;
    const std::string out = "/tmp/kerno_startup_bench." + std::to_string(getpid());
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        std::vector<long long> times;
    };
    std::vector<Case> cases = {
        {"cat", {"/bin/cat", project}, {}},
        {"convert", {lum, "convert", project, "--output", "-", "--program-folder", "C:\\K"}, {}},
        {"show", {lum, "show", project}, {}},
        {"check", {lum, "check", project}, {}},
    };
    for (int i = 0; i < runs; ++i)
        for (Case& c : cases) {
            const long long t = run_once(c.argv, out.c_str());
            if (t < 0) {
                std::fprintf(stderr, "startup_bench: cannot start %s\n", c.argv[0].c_str());
                return 1;
            }
            c.times.push_back(t);
        }
    std::remove(out.c_str());
    const long long cat = median(cases[0].times);
    std::printf("%-8s %12s %8s   (median of %d interleaved runs, output into a file)\n", "command", "median_ms",
                "x_cat", runs);
    for (const Case& c : cases) {
        const long long m = median(c.times);
        std::printf("%-8s %12.3f %8.2f\n", c.name, m / 1e6, static_cast<double>(m) / static_cast<double>(cat));
    }
    return 0;
}
