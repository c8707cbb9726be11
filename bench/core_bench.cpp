// Benchmarks of the reader, the build-script generator and the project check for 10 to
// 1,000,000 resources.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

#include "export/build_script.h"
#include "export/project_check.h"
#include "project/lum_reader.h"
#include "project/value_lists.h"
#include "tests/unit/fixture.h"

using namespace kerno;

namespace {

// Project files are built once per size and shared by the benchmarks.
const std::string& project_bytes(std::size_t n) {
    static std::map<std::size_t, std::string> cache;
    auto it = cache.find(n);
    if (it == cache.end()) it = cache.emplace(n, fixture::lum_bytes(fixture::many_resources_project(n))).first;
    return it->second;
}

void BM_ParseProject(benchmark::State& state) {
    const std::string& bytes = project_bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Project p;
        bool ok = parse_project(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), p);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_LoadProjectFile(benchmark::State& state) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("kerno_bench_" + std::to_string(state.range(0)) + ".lum")).string();
    const std::string& bytes = project_bytes(static_cast<std::size_t>(state.range(0)));
    fixture::write_file(path, bytes);
    Project p;
    for (auto _ : state) {
        LoadResult r = load_project(path, p);
        benchmark::DoNotOptimize(r.ok);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove(path);
}

void BM_BuildScript(benchmark::State& state) {
    const std::string& bytes = project_bytes(static_cast<std::size_t>(state.range(0)));
    Project p;
    parse_project(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), p);
    const std::vector<std::string> names = make_permission_names();
    const ScriptContext ctx{"C:\\apk", names, "C:\\Program Files\\Kerno\\", 1252};
    // Into a sink that drops what it is given, as convert streams into its file.
    std::size_t size = 0;
    Sink out([&](std::string_view bytes, std::string&) {
        size += bytes.size();
        benchmark::DoNotOptimize(bytes.data());
        return true;
    });
    for (auto _ : state) {
        write_build_script(out, p, ctx);
        out.flush();
    }
    size /= std::max<std::size_t>(state.iterations(), 1);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The check without the file system: every source is taken to exist, so this measures the
// path resolution and the rules, not the disk.
void BM_CheckProject(benchmark::State& state) {
    const std::string& bytes = project_bytes(static_cast<std::size_t>(state.range(0)));
    Project p;
    parse_project(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), p);
    const CheckContext ctx{"C:\\apk", 1252,
                           [](const std::string& path, std::string&) { return path.empty() ? Lookup::missing : Lookup::found; }};
    std::size_t findings = 0;
    for (auto _ : state) check_project(p, ctx, [&](const Finding&) { ++findings; });
    benchmark::DoNotOptimize(findings);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A project of n resources whose files exist: they name 20,000 files, 5,000 in each of 4
// folders, made once in the system's temporary folder (kerno_bench_files/, kept for the
// next run) with the project file beside them (project-N.lum, for kerno-lum too).
struct FilesOnDisk {
    std::string apk_folder;
    Project project;
};
const FilesOnDisk& files_on_disk(std::size_t n) {
    static std::map<std::size_t, FilesOnDisk> cache;
    if (auto it = cache.find(n); it != cache.end()) return it->second;
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "kerno_bench_files";
    FilesOnDisk& made = cache[n];
    made.apk_folder = root.string();
    made.project = fixture::many_resources_project(0);
    const std::string main_program = get_text(made.project, Field::main_program);
    std::filesystem::create_directories((root / main_program).parent_path());
    fixture::write_file((root / main_program).string(), "");
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t file = i % 20000;
        const std::string name =
            "lum-quill/data/pack-" + std::to_string(file % 4) + "/item-" + std::to_string(file) + ".png";
        if (i < 20000 && !std::filesystem::exists(root / name)) {
            std::filesystem::create_directories((root / name).parent_path());
            fixture::write_file((root / name).string(), "");
        }
        made.project.resources.push_back((i % 2 == 0 ? "1" : "0") + name);
    }
    const std::string file = (root / ("project-" + std::to_string(n) + ".lum")).string();
    if (!std::filesystem::exists(file)) fixture::write_file(file, fixture::lum_bytes(made.project));
    return made;
}

// The check of that project as kerno-lum checks it: each folder listed once per check.
void BM_CheckFilesOnDisk(benchmark::State& state) {
    const FilesOnDisk& disk = files_on_disk(static_cast<std::size_t>(state.range(0)));
    std::size_t findings = 0;
    for (auto _ : state) {
        const auto folders = std::make_shared<FolderCache>();
        const CheckContext ctx{disk.apk_folder, 1252, [&](const std::string& path, std::string& reason) {
                                   return look_up_listed(*folders, path, reason, look_up_non_folder);
                               }};
        check_project(disk.project, ctx, [&](const Finding&) { ++findings; });
    }
    benchmark::DoNotOptimize(findings);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same with a lookup of every path: one stat per resource.
void BM_CheckFilesOnDiskPerPath(benchmark::State& state) {
    const FilesOnDisk& disk = files_on_disk(static_cast<std::size_t>(state.range(0)));
    const CheckContext ctx{disk.apk_folder, 1252, look_up_non_folder};
    std::size_t findings = 0;
    for (auto _ : state) check_project(disk.project, ctx, [&](const Finding&) { ++findings; });
    benchmark::DoNotOptimize(findings);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Converting the same project: its build script into a sink that drops it.
void BM_BuildScriptFilesOnDisk(benchmark::State& state) {
    const FilesOnDisk& disk = files_on_disk(static_cast<std::size_t>(state.range(0)));
    const std::vector<std::string> names = make_permission_names();
    const ScriptContext ctx{disk.apk_folder, names, "C:\\Program Files\\Kerno\\", 1252};
    Sink out([&](std::string_view bytes, std::string&) {
        benchmark::DoNotOptimize(bytes.data());
        return true;
    });
    for (auto _ : state) {
        write_build_script(out, disk.project, ctx);
        out.flush();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ParseProject)->Arg(10)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadProjectFile)->Arg(10)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildScript)->Arg(10)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckProject)->Arg(10)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckFilesOnDisk)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckFilesOnDiskPerPath)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildScriptFilesOnDisk)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
