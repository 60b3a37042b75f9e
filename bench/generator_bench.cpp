// Building and writing the demo's page (5 columns, "Row N" cells) against the floor: copying
// the same bytes into one buffer and writing that buffer to a file. Prints the ratios, and the
// peak memory of a process that makes one page against the page's size.
//
// Then the streaming writer, QuorvelWriter, making the same page, against cp of that page, and
// the peak memory of a fresh process that streams one page.
//
//   generator_bench [--rows=N,N,...] [google benchmark flags]     BENCH_DIR: where pages go
//   generator_bench --rows=10000000 --benchmark_filter='Writer|Cp'  the streaming writer alone
#include "Quorvel.h"
#include "QuorvelWriter.h"
#include "SafeFileWriter.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kColumns = 5;

// The page goes to BENCH_DIR, else /dev/shm: a file in memory, so that the disk's write-back does
// not decide the figures of either side.
std::string OutputPath()
{
    const char* folder = std::getenv("BENCH_DIR");
    return std::string(folder ? folder : "/dev/shm") + "/quorvel-bench-" + std::to_string(getpid()) + ".html";
}

// The demo's page, made as the demo makes it.
Quorvel BuildPage(int rows)
{
    Quorvel page("Test HTML table", "Author's name", "Test Table", "", "https://example.org/", "Link to a cewl site",
        "#C0C0C0", "#000000");
    page.AddHeadlineRow(kColumns, "Column 1", "Column 2", "Column 3", "Column 4", "Column 5");
    CString text;
    for (int row = 1; row <= rows; ++row) {
        text.Format("Row %d", row);
        page.AddCellRow(text, text, text, text, text);
    }
    return page;
}

// The same page through the streaming writer.
bool StreamPage(int rows, const std::string& path)
{
    QuorvelWriter page("Test HTML table", "Author's name", "Test Table", "", "https://example.org/",
        "Link to a cewl site", "#C0C0C0", "#000000");
    if (!page.Open(path))
        return false;
    page.AddHeadlineRow(kColumns, "Column 1", "Column 2", "Column 3", "Column 4", "Column 5");
    CString text;
    for (int row = 1; row <= rows; ++row) {
        text.Format("Row %d", row);
        page.AddCellRow(text, text, text, text, text);
    }
    return page.Commit();
}

// Runs a program and waits for it; true when it exited with 0.
bool Run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::size_t PageSize(int rows)
{
    Quorvel page = BuildPage(rows);
    return static_cast<std::size_t>(page.GetDocument().GetLength() + page.GetFooter().GetLength());
}

void Generator(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const std::string path = OutputPath();
    for (auto _ : state) {
        Quorvel page = BuildPage(rows);
        if (!page.WriteToFile(path))
            state.SkipWithError("write failed");
    }
    unlink(path.c_str());
    state.counters["cells"] = static_cast<double>(rows) * kColumns;
}

void Floor(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    std::string page;
    {
        Quorvel built = BuildPage(rows);
        page = std::string(built.GetDocument().View()) + std::string(built.GetFooter().View());
    }
    const std::string path = OutputPath();
    for (auto _ : state) {
        // A CString buffer: the same allocator and the same huge-page advice as the generator's.
        CString buffer;
        char* bytes = buffer.GetBufferSetLength(static_cast<CString::Index>(page.size()));
        std::memcpy(bytes, page.data(), page.size());
        benchmark::DoNotOptimize(bytes);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || WriteAll(fd, {bytes, page.size()}) || close(fd) != 0)
            state.SkipWithError("write failed");
    }
    unlink(path.c_str());
    state.counters["cells"] = static_cast<double>(rows) * kColumns;
}

void Writer(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const std::string path = OutputPath();
    for (auto _ : state) {
        if (!StreamPage(rows, path))
            state.SkipWithError("write failed");
    }
    unlink(path.c_str());
    state.counters["cells"] = static_cast<double>(rows) * kColumns;
}

// cp of the finished page, the floor of any program that writes it: the page's bytes have to reach
// the file once, and cp moves them in the kernel, without making them.
void Cp(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const std::string source = OutputPath() + ".source";
    const std::string path = OutputPath();
    if (!StreamPage(rows, source))
        state.SkipWithError("write failed");
    for (auto _ : state) {
        if (!Run({"cp", source, path}))
            state.SkipWithError("cp failed");
    }
    unlink(source.c_str());
    unlink(path.c_str());
}

// Collects the mean real time of each run, by name, as well as printing it.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                seconds[run.run_name.function_name + "/" + run.run_name.args]
                    = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
};

// Peak resident memory of a fresh process that builds and writes one page, in bytes.
long PeakMemoryOfOnePage(int rows)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        long peak = -1;
        {
            Quorvel page = BuildPage(rows);
            if (page.WriteToFile(OutputPath())) {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                peak = usage.ru_maxrss * 1024L;
            }
        }
        unlink(OutputPath().c_str());
        (void)!write(channel[1], &peak, sizeof peak);
        _exit(0);
    }
    close(channel[1]);
    long peak = -1;
    if (read(channel[0], &peak, sizeof peak) != sizeof peak)
        peak = -1;
    close(channel[0]);
    waitpid(pid, nullptr, 0);
    return peak;
}

// Peak resident memory of a fresh process (this program, started again) that streams one page.
long PeakMemoryOfOneStreamedPage(int rows)
{
    int channel[2];
    if (pipe(channel) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 1);
    std::string self = "/proc/self/exe", flag = "--stream-one-page", count = std::to_string(rows);
    char* argv[] = {self.data(), flag.data(), count.data(), nullptr};
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    long peak = -1;
    if (started) {
        if (read(channel[0], &peak, sizeof peak) != sizeof peak)
            peak = -1;
        waitpid(pid, nullptr, 0);
    }
    close(channel[0]);
    return peak;
}

// The peak resident memory of this process's own memory since it started its program, in bytes.
// Not getrusage: its maximum carries over from the memory of the process that spawned it.
long HighWaterMark()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    long kilobytes = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1)
            break;
    std::fclose(status);
    return kilobytes < 0 ? -1 : kilobytes * 1024L;
}

// The child's side: streams the page, then reports its own peak on standard output.
int StreamOnePage(int rows)
{
    long peak = -1;
    if (StreamPage(rows, OutputPath()))
        peak = HighWaterMark();
    unlink(OutputPath().c_str());
    return write(1, &peak, sizeof peak) == sizeof peak ? 0 : 1;
}

// The resident memory of this process before any page exists: what "a few MB" is measured over.
long BaselineMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

std::vector<int> RowCounts(int& argc, char** argv)
{
    std::vector<int> rows = {100000, 1000000, 4000000};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) != 0)
            continue;
        rows.clear();
        for (char* p = argv[i] + 7; *p != '\0';) {
            rows.push_back(static_cast<int>(std::strtol(p, &p, 10)));
            if (*p == ',')
                ++p;
        }
        std::memmove(argv + i, argv + i + 1, static_cast<std::size_t>(argc - i) * sizeof(char*));
        --argc;
        break;
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--stream-one-page") == 0)
        return StreamOnePage(std::atoi(argv[2]));
    // A process makes one page; here every iteration makes one. Freeing a large block makes glibc
    // raise its threshold for serving blocks by mmap, after which later pages would grow by copying
    // instead of by remapping: keep the threshold where a fresh process has it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const long baseline = BaselineMemory();
    const std::vector<int> rows = RowCounts(argc, argv);
    // Medians of several runs: writing hundreds of megabytes is noisy.
    for (int count : rows) {
        for (auto [name, function] : {std::pair{"Generator", &Generator}, std::pair{"Floor", &Floor},
                 std::pair{"Writer", &Writer}, std::pair{"Cp", &Cp}})
            benchmark::RegisterBenchmark(name, function)
                ->Arg(count)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Repetitions(7)
                ->ReportAggregatesOnly();
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    const auto timeOf = [&](std::string name, int count) {
        name += '/';
        name += std::to_string(count);
        const auto found = collector.seconds.find(name);
        return found == collector.seconds.end() ? 0.0 : found->second;
    };
    std::printf("\n%10s %12s %10s %10s %8s %10s %12s %12s %8s\n", "rows", "page bytes", "gen s", "floor s", "ratio",
        "ns/cell", "peak RSS", "limit", "memory");
    double referencePerCell = 0;
    for (int count : rows) {
        const double generator = timeOf("Generator", count);
        const double floor = timeOf("Floor", count);
        if (generator == 0 || floor == 0)
            continue;  // filtered out
        const double cells = static_cast<double>(count) * kColumns;
        const double perCell = generator / cells * 1e9;
        if (referencePerCell == 0)
            referencePerCell = perCell;
        const std::size_t size = PageSize(count);
        const long peak = PeakMemoryOfOnePage(count);
        const double limit = 1.25 * static_cast<double>(size) + static_cast<double>(baseline) + 4e6;
        std::printf("%10d %12zu %10.3f %10.3f %8.2f %10.2f %12ld %12.0f %8.2f\n", count, size, generator, floor,
            generator / floor, perCell, peak, limit, static_cast<double>(peak) / static_cast<double>(size));
    }
    std::printf("\nGoals: ratio <= 1.50; peak RSS <= limit (1.25 x page + %ld B at start + 4 MB);"
                " ns/cell within 10%% of the first size's %.2f.\n",
        baseline, referencePerCell);

    std::printf("\n%10s %10s %10s %8s %10s %14s\n", "rows", "writer s", "cp s", "ratio", "ns/cell", "writer peak");
    for (int count : rows) {
        const double writer = timeOf("Writer", count);
        const double cp = timeOf("Cp", count);
        if (writer == 0)
            continue;
        std::printf("%10d %10.3f %10.3f %8.2f %10.2f %14ld\n", count, writer, cp, cp > 0 ? writer / cp : 0.0,
            writer / (static_cast<double>(count) * kColumns) * 1e9, PeakMemoryOfOneStreamedPage(count));
    }
    std::printf(
        "\nThe streaming writer against cp of its page; its peak is that of a whole process that streams one page.\n");
    benchmark::Shutdown();
}
