// Building and writing the demo's page (5 columns, "Row N" cells) against the floor: copying
// the same bytes into one buffer and writing that buffer to a file. Prints the ratios, and the
// peak memory of a process that makes one page against the page's size.
//
//   generator_bench [--rows=N,N,...] [google benchmark flags]     BENCH_DIR: where pages go
#include "Quorvel.h"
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
    // A process makes one page; here every iteration makes one. Freeing a large block makes glibc
    // raise its threshold for serving blocks by mmap, after which later pages would grow by copying
    // instead of by remapping: keep the threshold where a fresh process has it.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const long baseline = BaselineMemory();
    const std::vector<int> rows = RowCounts(argc, argv);
    // Medians of several runs: writing hundreds of megabytes is noisy.
    for (int count : rows) {
        for (auto [name, function] : {std::pair{"Generator", &Generator}, std::pair{"Floor", &Floor}})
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

    std::printf("\n%10s %12s %10s %10s %8s %10s %12s %12s %8s\n", "rows", "page bytes", "gen s", "floor s", "ratio",
        "ns/cell", "peak RSS", "limit", "memory");
    double referencePerCell = 0;
    for (int count : rows) {
        const auto timeOf = [&](std::string name) {
            name += '/';
            name += std::to_string(count);
            return collector.seconds[name];
        };
        const double generator = timeOf("Generator");
        const double floor = timeOf("Floor");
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
    benchmark::Shutdown();
}
