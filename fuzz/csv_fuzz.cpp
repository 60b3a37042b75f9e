// Reads random bytes as CSV, in random chunks, and checks that no field is lost: the records do
// not depend on how the input was cut, and written out again with every field quoted they read
// back the same, with any delimiter. Decoding the bytes as UTF-8 does not depend on the cut
// either, and ends exactly at the first byte that is not UTF-8. The vector kernels that look at
// every byte make what their plain forms make, on each instruction set the processor can run.
#include "FuzzInput.h"

#include "CsvPieceCount.h"
#include "CsvReader.h"
#include "CsvRecordCount.h"
#include "DelimiterSearch.h"
#include "InputDecoder.h"
#include "Latin1Vector.h"
#include "LeadingLines.h"
#include "MarkedEscape.h"
#include "QuorvelWriter.h"
#include "TextScan.h"
#include "TextScanInstructionSets.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Records = std::vector<std::vector<std::string>>;

struct Result {
    Records records;
    bool finished = false;  // Finish returned true
    bool stopped = false;   // the sink asked to stop
};

// Reads `text` in chunks whose sizes cycle through `sizes` (1 to 256 bytes; empty: one chunk),
// stopping after `stopAfter` records when it is not 0.
Result Read(std::string_view text, std::string_view sizes, char delimiter, std::size_t stopAfter = 0)
{
    Result result;
    std::uint64_t lastLine = 0;
    CsvReader reader(
        [&](CsvReader::Record fields, std::uint64_t line) {
            FUZZ_CHECK(!fields.empty());
            FUZZ_CHECK(line > lastLine);  // each record begins on a later line
            lastLine = line;
            auto& record = result.records.emplace_back();
            for (std::string_view field : fields) {
                FUZZ_CHECK(field.find('\r') == std::string_view::npos);  // CR and CRLF became LF
                record.emplace_back(field);
            }
            result.stopped = stopAfter != 0 && result.records.size() >= stopAfter;
            return !result.stopped;
        },
        delimiter);
    bool goOn = true;
    for (std::size_t at = 0, next = 0; at < text.size() && goOn; ++next) {
        const std::size_t size
            = sizes.empty() ? text.size() : static_cast<unsigned char>(sizes[next % sizes.size()]) + 1u;
        // A copy per chunk, so that the sanitizer catches a view kept past its chunk.
        const std::string chunk(text.substr(at, size));
        goOn = reader.Feed(chunk);
        at += chunk.size();
    }
    result.finished = goOn && reader.Finish();
    FUZZ_CHECK(reader.GetRecordCount() == result.records.size());
    FUZZ_CHECK(goOn || result.stopped);
    FUZZ_CHECK(result.finished || result.stopped || reader.GetUnclosedQuoteLine() != 0);
    return result;
}

// The fields of each record as a paged set's count finds them, in chunks cut as `sizes` says;
// and whether the count finished.
std::pair<std::vector<std::size_t>, bool> Count(std::string_view text, std::string_view sizes, char delimiter)
{
    std::vector<std::size_t> fields;
    CsvRecordCount count(
        [&](std::size_t found, std::uint64_t) {
            fields.push_back(found);
            return true;
        },
        delimiter);
    for (std::size_t at = 0, next = 0; at < text.size(); ++next) {
        const std::size_t size
            = sizes.empty() ? text.size() : static_cast<unsigned char>(sizes[next % sizes.size()]) + 1u;
        const std::string chunk(text.substr(at, size));
        FUZZ_CHECK(count.Feed(chunk));
        at += chunk.size();
    }
    const bool finished = count.Finish();
    return {fields, finished};
}

std::string Encode(const Records& records, char delimiter)
{
    std::string text;
    for (const auto& record : records) {
        for (std::size_t i = 0; i < record.size(); ++i) {
            if (i != 0)
                text += delimiter;
            text += '"';
            for (char c : record[i])
                text.append(c == '"' ? 2 : 1, c);
            text += '"';
        }
        text += '\n';
    }
    return text;
}

// What follows the leading lines of `text` (the first `skip` lines and a "sep=" line), fed in
// chunks cut as `sizes` says; with the lines taken off and the delimiter named.
struct Leading {
    std::string rest;
    std::uint64_t lines = 0;
    char delimiter = '\0';

    friend bool operator==(const Leading&, const Leading&) = default;
};

Leading TakeLeadingLines(std::string_view text, std::string_view sizes, std::uint64_t skip)
{
    LeadingLines leading(skip);
    Leading result;
    std::size_t next = 0;
    std::size_t at = 0;
    do {
        const std::size_t size
            = sizes.empty() ? text.size() : static_cast<unsigned char>(sizes[next++ % sizes.size()]) + 1u;
        const std::string_view chunk = text.substr(at, size);
        at += chunk.size();
        result.rest += leading.Feed(chunk, at == text.size());
    } while (at < text.size());
    FUZZ_CHECK(leading.IsDone());
    result.lines = leading.GetLines();
    result.delimiter = leading.GetDelimiter().value_or('\0');
    return result;
}

// The text that UTF-8 decoding gives, in chunks cut as `sizes` says, handing on what each call
// leaves unused; and whether it ended at a fault.
std::pair<std::string, bool> Decode(std::string_view bytes, std::string_view sizes)
{
    InputDecoder decoder("");
    std::string text;
    std::string pending;
    for (std::size_t at = 0, next = 0; !decoder.GetFault();) {
        const std::size_t size
            = sizes.empty() ? bytes.size() : static_cast<unsigned char>(sizes[next++ % sizes.size()]) + 1u;
        pending += bytes.substr(std::min(at, bytes.size()), size);
        at += size;
        const bool atEnd = at >= bytes.size();
        text += decoder.Decode(pending, atEnd);
        pending.erase(0, pending.size() - decoder.GetUnused());
        if (atEnd)
            break;
    }
    return {text, decoder.GetFault().has_value()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    const std::string_view sizes = in.Text();  // how to cut the input into chunks
    const std::size_t stopAfter = in.Byte();
    const char delimiter = ",;\t|:"[in.Byte() % 5];
    const std::string_view csv = in.Rest();

    const Result whole = Read(csv, {}, delimiter);
    const Result chunked = Read(csv, sizes, delimiter);
    FUZZ_CHECK(chunked.records == whole.records);
    FUZZ_CHECK(chunked.finished == whole.finished);
    // A paged set's count finds the same records, with as many fields.
    const auto [counted, countFinished] = Count(csv, sizes, delimiter);
    FUZZ_CHECK(countFinished == whole.finished);
    FUZZ_CHECK(counted.size() == whole.records.size());
    for (std::size_t i = 0; i < counted.size() && i < whole.records.size(); ++i)
        FUZZ_CHECK(counted[i] == whole.records[i].size());

    // And so does a count in pieces on threads, wherever the pieces are cut (as many as `sizes`
    // says), with a column limit that some records may pass.
    {
        const std::size_t columns = 1 + stopAfter % 4;
        std::optional<std::uint64_t> one;
        if (InputDecoder::WellFormedUtf8Length(csv) == csv.size()) {
            CsvRecordCount count([&](std::size_t fields, std::uint64_t) { return fields <= columns; }, delimiter);
            if (count.Feed(csv) && count.Finish())
                one = count.GetRecordCount();
        }
        const PieceReader read = [csv](char* buffer, std::size_t want, std::uint64_t offset) -> long long {
            if (offset >= csv.size())
                return 0;
            const std::size_t got = std::min<std::size_t>(want, csv.size() - static_cast<std::size_t>(offset));
            std::memcpy(buffer, csv.data() + offset, got);
            return static_cast<long long>(got);
        };
        const std::size_t pieces = 1 + sizes.size() % 16;
        const std::size_t threads = 1 + stopAfter % pieces;  // fewer take the pieces in turn
        FUZZ_CHECK(CountRecordsInPieces(
                       read, 0, csv.size(), {delimiter, static_cast<std::size_t>(-1), columns, threads, pieces})
            == one);
    }

    const Result again = Read(Encode(whole.records, delimiter), sizes, delimiter);
    FUZZ_CHECK(again.finished);
    FUZZ_CHECK(again.records == whole.records);

    DelimiterSearch search;
    static_cast<void>(search.Feed(csv));
    const char found = search.GetDelimiter();
    FUZZ_CHECK(found == ',' || found == ';' || found == '\t' || found == '|');
    // The delimiter does not depend on how the text was cut either.
    DelimiterSearch chunkedSearch;
    for (std::size_t at = 0, next = 0; at < csv.size();) {
        const std::size_t piece
            = sizes.empty() ? csv.size() : static_cast<unsigned char>(sizes[next++ % sizes.size()]) + 1u;
        static_cast<void>(chunkedSearch.Feed(csv.substr(at, piece)));
        at += piece;
    }
    FUZZ_CHECK(chunkedSearch.GetDelimiter() == found);

    // Nor do the leading lines; what follows them is the end of the text.
    const std::uint64_t skip = stopAfter % 4;
    const Leading leading = TakeLeadingLines(csv, {}, skip);
    FUZZ_CHECK(TakeLeadingLines(csv, sizes, skip) == leading);
    FUZZ_CHECK(csv.ends_with(leading.rest));

    const auto [text, fault] = Decode(csv, {});
    FUZZ_CHECK(Decode(csv, sizes) == std::make_pair(text, fault));
    InputDecoder probe("");
    static_cast<void>(probe.Decode(csv, true));
    if (probe.GetEncoding() == "UTF-8") {  // else UTF-16, by its mark or its zeros, converted
        const std::string_view start = csv.substr(csv.starts_with("\xEF\xBB\xBF") ? 3 : 0);
        FUZZ_CHECK(start.starts_with(text));
        FUZZ_CHECK(fault == (text.size() != start.size()));  // the decoded text is the input up to a fault
    }

    // The block forms of the look at every byte agree with the plain ones, on every instruction set
    // this processor can run (the one chosen for it last, for the reading below).
    const std::size_t wellFormed = text_scan_plain::WellFormedStart(csv);
    const std::string_view utf8 = csv.substr(0, wellFormed);
    std::vector<std::uint64_t> marks(text_scan::MarkWords(utf8.size()));
    std::vector<std::uint64_t> plainMarks(marks.size());
    text_scan_plain::MarkBytesToLookAt(utf8, plainMarks.data());
    std::vector<std::uint64_t> fieldEnds(text_scan::MarkWords(csv.size()));
    std::vector<std::uint64_t> quotedStops(fieldEnds.size());
    std::vector<std::uint64_t> plainEnds(fieldEnds.size());
    std::vector<std::uint64_t> plainStops(fieldEnds.size());
    text_scan_plain::MarkStructure(csv, delimiter, plainEnds.data(), plainStops.data());
    static const std::vector<std::string_view> instructionSets = [] {
        std::vector<std::string_view> sets = text_scan::UsableInstructionSets();
        std::reverse(sets.begin(), sets.end());
        return sets;
    }();
    for (const std::string_view instructionSet : instructionSets) {
        FUZZ_CHECK(text_scan::UseInstructionSet(instructionSet));
        const std::size_t blocks = text_scan::WellFormedStart(csv);
        FUZZ_CHECK(blocks <= wellFormed);
        FUZZ_CHECK(text_scan_plain::WellFormedStart(csv.substr(0, blocks)) == blocks);
        text_scan::MarkBytesToLookAt(utf8, marks.data());
        FUZZ_CHECK(marks == plainMarks);
        text_scan::MarkStructure(csv, delimiter, fieldEnds.data(), quotedStops.data());
        FUZZ_CHECK(fieldEnds == plainEnds && quotedStops == plainStops);
    }
    // A classic page's conversion in blocks makes what the page writer makes, on every instruction
    // set, of any bytes, within the room it asks for.
    {
        const std::string guard(64, '\x5A');
        std::string plain(csv.size() * QuorvelWriter::kMostConvertedBytesPerByte, '\0');
        plain.resize(static_cast<std::size_t>(QuorvelWriter::ConvertForClassicPage(plain.data(), csv) - plain.data()));
        for (const std::string_view instructionSet : latin1_vector::UsableInstructionSets()) {
            FUZZ_CHECK(latin1_vector::UseInstructionSet(instructionSet));
            std::string room(csv.size() * QuorvelWriter::kMostConvertedBytesPerByte, '\0');
            room += guard;
            const char* const end = latin1_vector::ConvertInto(room.data(), csv);
            FUZZ_CHECK(room.ends_with(guard));
            FUZZ_CHECK(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())) == plain);
        }
        // Cut at its delimiters and line ends, its texts converted in one go are each one's own
        // conversion, where the block form can tell them apart; the plain form always can.
        std::vector<std::size_t> ends;
        for (std::size_t i = 0; i < csv.size(); ++i)
            if (csv[i] == delimiter || csv[i] == '\n')
                ends.push_back(i);
        ends.push_back(csv.size());
        for (const std::string_view instructionSet : latin1_vector::UsableInstructionSets()) {
            FUZZ_CHECK(latin1_vector::UseInstructionSet(instructionSet));
            std::string room(csv.size() * QuorvelWriter::kMostConvertedBytesPerByte, '\0');
            room += guard;
            std::vector<std::size_t> convertedEnds(ends.size());
            const char* const end = latin1_vector::ConvertEachInto(room.data(), csv, ends, convertedEnds);
            FUZZ_CHECK(room.ends_with(guard));
            FUZZ_CHECK(end != nullptr || instructionSet != "plain");
            if (end == nullptr)
                continue;
            FUZZ_CHECK(convertedEnds.back() == static_cast<std::size_t>(end - room.data()));
            std::size_t from = 0;
            std::size_t convertedFrom = 0;
            for (std::size_t i = 0; i < ends.size(); ++i) {
                std::string own((ends[i] - from) * QuorvelWriter::kMostConvertedBytesPerByte, '\0');
                own.resize(static_cast<std::size_t>(
                    QuorvelWriter::ConvertForClassicPage(own.data(), csv.substr(from, ends[i] - from)) - own.data()));
                FUZZ_CHECK(convertedEnds[i] >= convertedFrom
                    && std::string_view(room.data() + convertedFrom, convertedEnds[i] - convertedFrom) == own);
                from = ends[i];
                convertedFrom = convertedEnds[i];
            }
        }
        latin1_vector::UseInstructionSet(latin1_vector::UsableInstructionSets().front());
    }
    // Escaped by its marks in place, the well-formed text is what the plain escaping by marks makes,
    // within the room it asks for.
    {
        std::string plain;
        const bool escaped = marked_escape_plain::AppendText(plain, utf8, marks.data(), 0);
        const std::string guard(16, '\x5A');
        std::string room(MarkedHtmlTextRoom(utf8.size()), '\0');
        room += guard;
        const char* const end = PutMarkedHtmlText(room.data(), utf8, marks.data(), 0);
        FUZZ_CHECK((end != nullptr) == escaped);
        FUZZ_CHECK(room.ends_with(guard));
        if (end != nullptr)
            FUZZ_CHECK(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())) == plain);
    }
    // Read by the marks of its stops, the text gives the records that the look at its bytes gives.
    Records marked;
    CsvReader byMarks(
        [&](CsvReader::Record fields, std::uint64_t) {
            marked.emplace_back(fields.begin(), fields.end());
            return true;
        },
        delimiter);
    const bool markedFinished = byMarks.Feed(csv, fieldEnds.data(), quotedStops.data()) && byMarks.Finish();
    FUZZ_CHECK(marked == whole.records);
    FUZZ_CHECK(markedFinished == whole.finished);

    // With the quotes of a field left written twice where the reader can, the well-formed start
    // gives the same records once they are undone; and such a field escaped as it stands by the
    // text's marks is its text escaped.
    {
        std::vector<std::uint64_t> utf8Ends(marks.size());
        std::vector<std::uint64_t> utf8Stops(marks.size());
        text_scan::MarkStructure(utf8, delimiter, utf8Ends.data(), utf8Stops.data());
        Records plainRecords;
        CsvReader plainReader(
            [&](CsvReader::Record fields, std::uint64_t) {
                plainRecords.emplace_back(fields.begin(), fields.end());
                return true;
            },
            delimiter);
        const bool plainFinished = plainReader.Feed(utf8) && plainReader.Finish();
        Records undone;
        CsvReader* self = nullptr;
        CsvReader leaving(
            [&](CsvReader::Record fields, std::uint64_t) {
                auto& record = undone.emplace_back();
                const std::span<const unsigned char> doubled = self->GetQuotesLeftDoubled();
                FUZZ_CHECK(doubled.empty() || doubled.size() == fields.size());
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    if (i >= doubled.size() || doubled[i] == 0) {
                        record.emplace_back(fields[i]);
                        continue;
                    }
                    std::string own;
                    for (std::size_t at = 0; at < fields[i].size(); ++at) {
                        own += fields[i][at];
                        if (fields[i][at] == '"') {
                            FUZZ_CHECK(at + 1 < fields[i].size() && fields[i][at + 1] == '"');
                            ++at;
                        }
                    }
                    const std::size_t offset = static_cast<std::size_t>(fields[i].data() - utf8.data());
                    FUZZ_CHECK(offset + fields[i].size() <= utf8.size());
                    std::string room(MarkedHtmlTextRoom(fields[i].size()), '\0');
                    const char* const end = PutMarkedQuotedHtmlText(room.data(), fields[i], marks.data(), offset);
                    std::string plain;
                    FUZZ_CHECK((end != nullptr)
                        == marked_escape_plain::AppendQuotedText(plain, fields[i], marks.data(), offset));
                    std::vector<std::uint64_t> ownMarks(text_scan::MarkWords(own.size()));
                    text_scan_plain::MarkBytesToLookAt(own, ownMarks.data());
                    std::string escaped;
                    FUZZ_CHECK((end != nullptr) == AppendMarkedHtmlText(escaped, own, ownMarks.data(), 0));
                    if (end != nullptr) {
                        FUZZ_CHECK(
                            std::string_view(room.data(), static_cast<std::size_t>(end - room.data())) == escaped);
                        FUZZ_CHECK(plain == escaped);
                    }
                    record.push_back(std::move(own));
                }
                return true;
            },
            delimiter);
        self = &leaving;
        leaving.SetQuotesLeftDoubled(true);
        const bool finished = leaving.Feed(utf8, utf8Ends.data(), utf8Stops.data(), marks.data()) && leaving.Finish();
        FUZZ_CHECK(undone == plainRecords);
        FUZZ_CHECK(finished == plainFinished);
    }

    // With the records that need nothing done to them taken as lines (as a modern page takes them,
    // after the first record), the well-formed start gives the records it gives without.
    {
        std::vector<std::uint64_t> utf8Ends(marks.size());
        std::vector<std::uint64_t> utf8Stops(marks.size());
        text_scan::MarkStructure(utf8, delimiter, utf8Ends.data(), utf8Stops.data());
        const auto readUtf8 = [&](bool lines) {
            Records records;
            CsvReader* self = nullptr;
            CsvReader reader(
                [&](CsvReader::Record fields, std::uint64_t) {
                    records.emplace_back(fields.begin(), fields.end());
                    if (lines && records.size() == 1)
                        self->SetLinesSink(
                            [&](std::string_view taken, std::size_t rows, std::uint64_t) {
                                for (std::size_t row = 0; row < rows; ++row) {
                                    const std::size_t end = taken.find('\n');
                                    FUZZ_CHECK(end != std::string_view::npos);
                                    auto& record = records.emplace_back();
                                    std::string_view line = taken.substr(0, end);
                                    for (std::size_t cut = line.find(delimiter); cut != std::string_view::npos;
                                         cut = line.find(delimiter)) {
                                        record.emplace_back(line.substr(0, cut));
                                        line.remove_prefix(cut + 1);
                                    }
                                    record.emplace_back(line);
                                    FUZZ_CHECK(record.size() <= records.front().size());
                                    taken.remove_prefix(end + 1);
                                }
                                FUZZ_CHECK(taken.empty());
                                return true;
                            },
                            fields.size());
                    return true;
                },
                delimiter);
            self = &reader;
            const bool finished = reader.Feed(utf8, utf8Ends.data(), utf8Stops.data(), marks.data()) && reader.Finish();
            return std::make_pair(records, finished);
        };
        FUZZ_CHECK(readUtf8(true) == readUtf8(false));
    }

    if (stopAfter != 0) {
        // A sink that stops gets the first records and no more.
        const Result stopped = Read(csv, sizes, delimiter, stopAfter);
        const std::size_t expected = std::min(stopAfter, whole.records.size());
        FUZZ_CHECK(stopped.records.size() == expected);
        FUZZ_CHECK(Records(whole.records.begin(), whole.records.begin() + static_cast<std::ptrdiff_t>(expected))
            == stopped.records);
    }
    return 0;
}
