/*
 * Sends rows through a RowPipe from one thread to another and checks what comes out at the far
 * end. In each test a reading thread gives the pipe its rows and then calls Close, while the
 * test's own thread runs Drain, which hands them to a recording TableRows target. The reading
 * thread is a std::jthread in an inner block, so it is joined where the block ends. The recorded
 * rows and counters are compared only after that join, which is why they need no lock.
 */
#include "RowPipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Row = std::vector<std::string>;

// Keeps what it is given; refuses every row after the first `limit` data rows, or throws then.
class Recorder final : public TableRows {
public:
    explicit Recorder(std::size_t limit = SIZE_MAX, bool throws = false)
        : m_limit(limit)
        , m_throws(throws)
    { }
    void SetMailLinks(bool) override { }
    int AddHeadlineRow(int count, std::span<const std::string_view> titles) override
    {
        header.assign(titles.begin(), titles.end());
        headerCount = count;
        return count;
    }
    int AddCellRow(std::span<const std::string_view> cells) override
    {
        // Tested before the row is stored, so with a limit of 20000 the rows 0 to 19999 are kept
        // and the next one is refused. The default SIZE_MAX is never reached.
        if (rows.size() == m_limit) {
            if (m_throws)
                throw std::runtime_error("target failed");
            // Zero means refused. An accepted row returns its cell count, so a row without cells
            // could not be told from a refusal.
            return 0;
        }
        rows.emplace_back(cells.begin(), cells.end());
        return static_cast<int>(cells.size());
    }
    Row header;
    int headerCount = 0;
    std::vector<Row> rows;

private:
    std::size_t m_limit;
    bool m_throws;
};

// The result points into both arguments: it holds until `views` is filled again, or `row` changes
// or dies.
std::span<const std::string_view> Views(const Row& row, std::vector<std::string_view>& views)
{
    views.assign(row.begin(), row.end());
    return views;
}

// Rows of every shape: empty texts, missing cells, texts longer than a batch.
std::vector<Row> ManyRows()
{
    std::vector<Row> rows;
    for (std::size_t n = 0; n < 40000; ++n) {
        Row row;
        // Row n gets n % 4 + 1 cells, so never none: row 5 is r5c0 and r5c1, and row 7 is four
        // empty texts.
        for (std::size_t cell = 0; cell <= n % 4; ++cell)
            row.push_back(n % 7 == 0 ? std::string() : "r" + std::to_string(n) + "c" + std::to_string(cell));
        rows.push_back(std::move(row));
    }
    rows[12345] = {std::string(3 * 1024 * 1024, 'x'), "after"};
    return rows;
}

}  // namespace

TEST(RowPipe, EveryRowArrivesInOrderAcrossBatches)
{
    const std::vector<Row> rows = ManyRows();
    Recorder target;
    RowPipe pipe(target);
    {
        const std::jthread reading([&] {
            std::vector<std::string_view> views;
            const Row titles = {"a", "b", "c"};
            EXPECT_EQ(pipe.AddHeadlineRow(3, Views(titles, views)), 3);
            for (const Row& row : rows)
                EXPECT_EQ(pipe.AddCellRow(Views(row, views)), static_cast<int>(row.size()));
            pipe.Close();
        });
        pipe.Drain();
    }
    EXPECT_EQ(target.headerCount, 3);
    EXPECT_EQ(target.header, (Row{"a", "b", "c"}));
    EXPECT_EQ(target.rows, rows);
}

TEST(RowPipe, TargetThatStopsStopsTheReadingSide)
{
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "refuses");
        const std::vector<Row> rows = ManyRows();
        Recorder target(20000, throws);
        RowPipe pipe(target);
        std::size_t given = 0;
        bool threw = false;
        {
            const std::jthread reading([&] {
                std::vector<std::string_view> views;
                static_cast<void>(pipe.AddHeadlineRow(1, Views(Row{"t"}, views)));
                for (const Row& row : rows) {
                    // Every row of ManyRows has at least one cell, so 0 can only mean that the
                    // target has stopped.
                    if (pipe.AddCellRow(Views(row, views)) == 0)
                        break;
                    ++given;
                }
                pipe.Close();
            });
            // The exception is caught inside the block, so the reading thread is still joined in
            // the usual way before the checks below.
            try {
                pipe.Drain();
            } catch (const std::runtime_error&) {
                threw = true;
            }
        }
        EXPECT_EQ(threw, throws);
        EXPECT_EQ(target.rows, std::vector<Row>(rows.begin(), rows.begin() + 20000));
        EXPECT_LT(given, rows.size());  // told to stop, at the latest a batch or two later
    }
}

// A row larger than a batch reaches the target as the reading side's own texts, not as a copy,
// in its place among the others; a large header row too.
TEST(RowPipe, LargeRowsCrossWithoutACopyInTheirPlace)
{
    class Addresses final : public TableRows {
    public:
        void SetMailLinks(bool) override { }
        int AddHeadlineRow(int count, std::span<const std::string_view> titles) override
        {
            // An entry is pushed even for an empty header, so seen[0] stands for the header and
            // row n for seen[n + 1]. `sizes` gets no header entry and is indexed by n itself.
            seen.push_back(titles.empty() ? nullptr : titles.front().data());
            return count;
        }
        int AddCellRow(std::span<const std::string_view> cells) override
        {
            seen.push_back(cells.front().data());
            sizes.push_back(cells.front().size());
            return static_cast<int>(cells.size());
        }
        std::vector<const char*> seen;
        std::vector<std::size_t> sizes;
    };
    const std::string large(2 * 1024 * 1024, 'x');
    const std::string title(1024 * 1024, 't');
    const std::string small = "s";
    // Pointers to the same two strings, so a row is told as large by its address. The order puts a
    // large row after a small one, two large ones together, and a small one after a large one.
    const std::vector<const std::string*> rows = {&small, &large, &small, &small, &large, &large, &small};
    Addresses target;
    RowPipe pipe(target);
    {
        const std::jthread reading([&] {
            const std::string_view header[] = {title};
            EXPECT_EQ(pipe.AddHeadlineRow(1, header), 1);
            for (const std::string* row : rows) {
                const std::string_view cells[] = {*row};
                EXPECT_EQ(pipe.AddCellRow(cells), 1);
            }
            pipe.Close();
        });
        pipe.Drain();
    }
    ASSERT_EQ(target.seen.size(), rows.size() + 1);
    EXPECT_EQ(target.seen[0], title.data());
    for (std::size_t n = 0; n < rows.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(target.sizes[n], rows[n]->size());
        if (rows[n] == &large)
            EXPECT_EQ(target.seen[n + 1], large.data());
        else
            EXPECT_NE(target.seen[n + 1], small.data());  // a small row is copied into a batch
    }
}

// Rows written in the room the pipe keeps for the next one arrive as the rows copied in, mixed
// with those, across batches; a row too large for a batch gets no room.
TEST(RowPipe, RowsWrittenInTheRoomForThemArriveAsTheOthers)
{
    std::vector<Row> rows = ManyRows();
    rows[12345] = {"no", "large", "row"};
    Recorder target;
    RowPipe pipe(target);
    {
        const std::jthread reading([&] {
            EXPECT_EQ(pipe.RoomForNextRow(3 * 1024 * 1024), nullptr);
            std::vector<std::string_view> views;
            for (std::size_t n = 0; n < rows.size(); ++n) {
                const Row& row = rows[n];
                // Rows 0, 3, 6 and so on are copied in; the two between are written in the room.
                if (n % 3 == 0) {
                    EXPECT_EQ(pipe.AddCellRow(Views(row, views)), static_cast<int>(row.size()));
                    continue;
                }
                // More room than the row takes, as a row's escaping asks for.
                std::size_t size = 0;
                for (const std::string& text : row)
                    size += text.size();
                // Row 5 holds 8 bytes and asks for 80. Row 7, all empty texts, still asks for 16,
                // so the size is never zero.
                char* out = pipe.RoomForNextRow(8 * size + 16);
                ASSERT_NE(out, nullptr);
                views.clear();
                for (const std::string& text : row) {
                    std::copy(text.begin(), text.end(), out);
                    // The texts lie back to back from the start of the room: for row 5 the first
                    // view covers bytes 0 to 3 and the second bytes 4 to 7.
                    views.emplace_back(out, text.size());
                    out += text.size();
                }
                EXPECT_EQ(pipe.AddCellRow(views), static_cast<int>(row.size()));
            }
            pipe.Close();
        });
        pipe.Drain();
    }
    EXPECT_EQ(target.rows, rows);
}
