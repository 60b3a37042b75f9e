// Escaping by the marks of a chunk against the full escaping, on tricky and on seeded random
// well-formed texts at every place in a chunk's marks.
#include "HtmlEscape.h"
#include "MarkedEscape.h"
#include "TextScan.h"
#include "TrickyText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include "PageBeforeUnreadable.h"
#endif

namespace {

// Puts one text at several places in a chunk and holds four writers to one answer: the unquoted
// and the quoted one, each with its plain counterpart, must agree on whether they take the text,
// and a text that is taken must come out as HtmlText gives it for the text alone.
void ExpectAsFullEscaping(const std::string& text)
{
    // Marks are kept in 64-bit words, so 63, 64 and 65 set the start of the text just before, at
    // and just after one word's width, while 0, 1 and 7 set it near the front.
    for (const std::size_t before : {0, 1, 7, 63, 64, 65}) {
        SCOPED_TRACE(before);
        // Both neighbours are characters that escaping changes. A writer that took in a byte
        // outside its range would therefore no longer match HtmlText(text).
        const std::string chunk = std::string(before, '<') + text + "&>";
        std::vector<std::uint64_t> marks(text_scan::MarkWords(chunk.size()));
        text_scan::MarkBytesToLookAt(chunk, marks.data());
        // Written in place with the room it asks for and no more: the guard after it stays.
        const std::string guard(16, '\x5A');
        std::string room(MarkedHtmlTextRoom(text.size()), '\0');
        room += guard;
        const char* const end
            = PutMarkedHtmlText(room.data(), std::string_view(chunk).substr(before, text.size()), marks.data(), before);
        EXPECT_EQ(room.substr(room.size() - guard.size()), guard);
        std::string plain;
        EXPECT_EQ(end != nullptr,
            marked_escape_plain::AppendText(
                plain, std::string_view(chunk).substr(before, text.size()), marks.data(), before));
        if (end != nullptr) {
            EXPECT_EQ(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())), HtmlText(text));
            EXPECT_EQ(plain, HtmlText(text));
        }
        // And as a CSV field's text stands between its quotes, each quote written twice.
        std::string doubled;
        // A text a"b becomes a""b here, and the quoted writers have to make one quote of the pair
        // again, which is why the expected result below is still HtmlText of the text before
        // doubling.
        for (const char c : text)
            doubled.append(c == '"' ? 2 : 1, c);
        const std::string quotedChunk = std::string(before, '"') + doubled + "&>";
        std::vector<std::uint64_t> quotedMarks(text_scan::MarkWords(quotedChunk.size()));
        text_scan::MarkBytesToLookAt(quotedChunk, quotedMarks.data());
        std::string quotedRoom(MarkedHtmlTextRoom(doubled.size()), '\0');
        quotedRoom += guard;
        const std::string_view field = std::string_view(quotedChunk).substr(before, doubled.size());
        const char* const quotedEnd = PutMarkedQuotedHtmlText(quotedRoom.data(), field, quotedMarks.data(), before);
        EXPECT_EQ(quotedRoom.substr(quotedRoom.size() - guard.size()), guard);
        std::string quotedPlain;
        EXPECT_EQ(quotedEnd != nullptr,
            marked_escape_plain::AppendQuotedText(quotedPlain, field, quotedMarks.data(), before));
        EXPECT_EQ(quotedEnd != nullptr, end != nullptr);
        if (quotedEnd != nullptr) {
            EXPECT_EQ(std::string_view(quotedRoom.data(), static_cast<std::size_t>(quotedEnd - quotedRoom.data())),
                HtmlText(text));
            EXPECT_EQ(quotedPlain, HtmlText(text));
        }
        // The earlier content shows both halves of the rule for appending: a text that is taken
        // goes after it, and one that is turned down leaves it as it was. Only a text with a
        // number sign in it may be turned down.
        std::string out = "kept";
        if (AppendMarkedHtmlText(out, std::string_view(chunk).substr(before, text.size()), marks.data(), before)) {
            EXPECT_EQ(out, "kept" + HtmlText(text));
        } else {
            EXPECT_EQ(out, "kept");
            EXPECT_NE(text.find('#'), std::string::npos);
        }
    }
}

}  // namespace

TEST(MarkedEscape, EscapesAsTheFullEscaping)
{
    // These are ordered pairs, a piece with itself included, so each piece is met both in front of
    // and behind each other one.
    for (const std::string& first : tricky_text::WellFormedPieces()) {
        for (const std::string& second : tricky_text::WellFormedPieces()) {
            SCOPED_TRACE(testing::PrintToString(first + second));
            ExpectAsFullEscaping(first + second);
        }
    }
    for (const std::string& text : tricky_text::RandomTexts(tricky_text::WellFormedPieces(), 1000, 60, 22)) {
        SCOPED_TRACE(testing::PrintToString(text));
        ExpectAsFullEscaping(text);
        // A single bad text can fail at all six places, so the random run ends with the first one.
        if (HasFailure())
            return;
    }
}

TEST(MarkedEscape, LeavesANumberSignToTheFullEscaping)
{
    const std::string text = "a #TITLE# b";
    std::vector<std::uint64_t> marks(text_scan::MarkWords(text.size()));
    text_scan::MarkBytesToLookAt(text, marks.data());
    std::string out = "kept";
    EXPECT_FALSE(AppendMarkedHtmlText(out, text, marks.data(), 0));
    EXPECT_EQ(out, "kept");
}

TEST(MarkedEscape, TextsThatEndAtThePageBeforeOneThatCannotBeReadAreReadWithinThem)
{
#ifdef _WIN32
    GTEST_SKIP() << "places the texts with mmap and mprotect";
#else
    PageBeforeUnreadable page;
    ASSERT_TRUE(page.IsReady());
    // Runs of every length before and after the marked bytes, up to the last byte of the page.
    for (const char* const marked : {"&", "<\"\"", "\xC2\x85"})
        for (std::size_t before = 0; before <= 40; ++before)
            for (std::size_t after = 0; after <= 40; ++after) {
                // The marked parts are one, three and two bytes long; with 41 lengths on either
                // side that makes 5043 texts.
                const std::string text = std::string(before, 'a') + marked + std::string(after, 'b');
                const std::string_view placed = page.Place(text);
                std::vector<std::uint64_t> marks(text_scan::MarkWords(text.size()));
                text_scan::MarkBytesToLookAt(placed, marks.data());
                std::string room(MarkedHtmlTextRoom(text.size()), '\0');
                const char* end = PutMarkedHtmlText(room.data(), placed, marks.data(), 0);
                ASSERT_NE(end, nullptr);
                EXPECT_EQ(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())), HtmlText(text));
                std::string plain;
                // One of the marked parts holds two quotes, which the quoted writers read as a
                // single doubled one. HtmlText(text) would keep both, so here the plain quoted
                // writer supplies the expected result.
                ASSERT_TRUE(marked_escape_plain::AppendQuotedText(plain, placed, marks.data(), 0));
                end = PutMarkedQuotedHtmlText(room.data(), placed, marks.data(), 0);
                ASSERT_NE(end, nullptr);
                EXPECT_EQ(std::string_view(room.data(), static_cast<std::size_t>(end - room.data())), plain);
            }
#endif
}
