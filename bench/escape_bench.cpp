// The public escaping on table cells as CSV mode meets them: the look that most cells need only
// (IsHtmlTextAsIs), and escaping those that need it (HtmlText), in bytes per second.
//
//   escape_bench [google benchmark flags]
#include "HtmlEscape.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A thousand cells of one kind, so that the figures are per cell and not per call overhead.
std::vector<std::string> Cells(int kind)
{
    std::vector<std::string> cells;
    for (int n = 1; n <= 1000; ++n) {
        const std::string number = std::to_string(n);
        switch (kind) {
        case 0:
            cells.push_back("Row " + number);
            break;
        case 1:
            cells.push_back("Zo\xC3\xAB M\xC3\xBCller " + number);
            break;
        default:
            cells.push_back("<b>" + number + "</b> & \"more\"");
            break;
        }
    }
    return cells;
}

const char* const kKinds[] = {"ASCII", "Latin letters", "markup"};

void Look(benchmark::State& state)
{
    const std::vector<std::string> cells = Cells(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& cell : cells) {
            benchmark::DoNotOptimize(IsHtmlTextAsIs(cell));
            bytes += cell.size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetLabel(kKinds[state.range(0)]);
}

void Escape(benchmark::State& state)
{
    const std::vector<std::string> cells = Cells(static_cast<int>(state.range(0)));
    std::string out;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& cell : cells) {
            out.clear();
            AppendHtmlText(out, cell);
            benchmark::DoNotOptimize(out.data());
            bytes += cell.size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetLabel(kKinds[state.range(0)]);
}

}  // namespace

BENCHMARK(Look)->DenseRange(0, 2);
BENCHMARK(Escape)->DenseRange(0, 2);
BENCHMARK_MAIN();
