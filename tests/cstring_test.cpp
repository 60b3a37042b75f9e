/*
 * Pins down the behaviour of CString through tables of inputs and expected results, with edge
 * cases beside the plain ones. Several tests pass a string views of its own text, which must be
 * read correctly although the call changes that text. Searching and cutting accept indexes outside
 * the text, and zero bytes count as ordinary characters. Format is covered twice: its output when
 * the tests run, and its acceptance of a format with given argument types while they are compiled.
 */
#include "CString.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

// The search resumes behind the text just inserted, so a replacement that contains the sought text
// ends: "abab" with "ab" turned into "abab" gives 8 characters and a count of 2. Overlaps count
// once, as "aaa" with "aa" becomes "ba". An empty sought text matches nothing, and replacing a
// text by itself still counts.
TEST(CString, ReplaceScansLeftToRightWithoutRescanning)
{
    struct Case {
        const char* text;
        const char* oldText;
        const char* newText;
        const char* after;
        CString::Index count;
    } cases[] = {
        {"aXbXc", "X", "--", "a--b--c", 2},
        {"aaaa", "aa", "b", "bb", 2},
        {"aaa", "aa", "b", "ba", 1},
        {"abab", "ab", "abab", "abababab", 2},
        {"#A##A#", "#A#", "#A#", "#A##A#", 2},
        {"xyz", "q", "r", "xyz", 0},
        {"xyz", "", "r", "xyz", 0},
        {"xyz", "y", "", "xz", 1},
        {"", "a", "b", "", 0},
        {"yyy", "y", "", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.oldText + " -> " + c.newText);
        CString text(c.text);
        EXPECT_EQ(text.Replace(c.oldText, c.newText), c.count);
        EXPECT_EQ(text, c.after);
        EXPECT_EQ(text.GetLength(), static_cast<CString::Index>(std::string(c.after).size()));
    }
}

TEST(CString, ReplaceTakesViewsIntoItself)
{
    CString text("abc");
    // Both arguments point into the string being changed: "b" is replaced by the whole "abc",
    // giving "a" + "abc" + "c". Overwriting the text before both had been read would spoil the
    // result.
    text.Replace(text.View().substr(1, 1), text);
    EXPECT_EQ(text, "aabcc");
}

// A negative start counts as 0. An empty sought text is found at the start index itself, up to and
// including the length: in "abc" index 3 is a match and 4 gives -1.
TEST(CString, FindGivesFirstIndexOrMinusOne)
{
    struct Case {
        const char* text;
        const char* sought;
        CString::Index start;
        CString::Index expected;
    } cases[] = {
        {"abcabc", "bc", 0, 1},
        {"abcabc", "bc", 2, 4},
        {"abcabc", "x", 0, -1},
        {"abc", "abcd", 0, -1},
        {"abc", "", 0, 0},
        {"abc", "", 3, 3},
        {"abc", "", 4, -1},
        {"abc", "a", -5, 0},
        {"", "", 0, 0},
        {"", "a", 0, -1},
        {"abc", "c", 99, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.sought + " from " + std::to_string(c.start));
        EXPECT_EQ(CString(c.text).Find(c.sought, c.start), c.expected);
    }
    EXPECT_EQ(CString("a<b").Find('<'), 1);
}

// A negative start moves to 0 without shortening the count, so Mid(-2, 3) gives "hel" and not "h".
// With a count of LLONG_MAX, start plus count would overflow, so the count has to be measured
// against what is left.
TEST(CString, SubstringsClampOutOfRangeArguments)
{
    const CString text("hello");
    struct Case {
        CString result;
        const char* expected;
    } cases[] = {
        {text.Mid(1, 3), "ell"},
        {text.Mid(0, 5), "hello"},
        {text.Mid(3, 99), "lo"},
        {text.Mid(5, 1), ""},
        {text.Mid(9, 1), ""},
        {text.Mid(-2, 3), "hel"},
        {text.Mid(1, -1), ""},
        {text.Mid(2), "llo"},
        {text.Mid(-1), "hello"},
        {text.Mid(LLONG_MAX, LLONG_MAX), ""},
        {text.Mid(1, LLONG_MAX), "ello"},
        {text.Left(2), "he"},
        {text.Left(0), ""},
        {text.Left(-1), ""},
        {text.Left(99), "hello"},
        {text.Right(2), "lo"},
        {text.Right(0), ""},
        {text.Right(-3), ""},
        {text.Right(99), "hello"},
        {CString().Left(1), ""},
        {CString().Right(1), ""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].result, cases[i].expected);
    }
}

TEST(CString, RemoveDeletesEveryOccurrence)
{
    CString text("<a<b>>c");
    EXPECT_EQ(text.Remove('<'), 2);
    EXPECT_EQ(text, "ab>>c");
    EXPECT_EQ(text.Remove('>'), 2);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(text.Remove('z'), 0);
    // Read as a C string to check that the terminator moved along with the shortened text.
    EXPECT_STREQ(text.GetString(), "abc");
    CString empty;
    EXPECT_EQ(empty.Remove('a'), 0);
}

TEST(CString, FormatFollowsPrintf)
{
    const CString name("Quorvel");
    struct Case {
        CString result;
        const char* expected;
    };
    CString a, b, c, d, e, f, g, h, i, j, k;
    a.Format("Row %d", 7);
    b.Format("%s and %s", name, "literal");
    c.Format("100%%");
    // A doubled percent sign yields one, so "%%20" comes out as "%20". Directives inside an
    // argument are plain text: "x%d" is copied and not formatted again.
    d.Format("<a href=\"mailto:%%20%s\">%s</a>", std::string("x%d"), std::string_view("x%d"));
    e.Format("[%5d|%-5d|%05d|%+d|%x|%X|%o|%u]", 42, 42, 42, 42, 255, 255u, 8, 3000000000u);
    f.Format("[%ld|%lld|%hd|%zu]", -1L, LLONG_MIN, short{-2}, std::size_t{5});
    g.Format("[%.2f|%e|%g|%8.3f]", 3.14159, 1000.0, 0.5, -1.0);
    // The integer 107 is the character code of "k", so a number is accepted for %c as well.
    h.Format("[%c%c|%3s|%-3s|%.2s]", 'o', 107, "a", "b", "xyz");
    i.Format("%d %d", INT_MIN, INT_MAX);
    // A null pointer prints as "(null)" here, whereas assigning one to a CString empties it.
    j.Format("%s", static_cast<const char*>(nullptr));
    k.Format("no directives");
    const Case cases[] = {
        {a, "Row 7"},
        {b, "Quorvel and literal"},
        {c, "100%"},
        {d, "<a href=\"mailto:%20x%d\">x%d</a>"},
        {e, "[   42|42   |00042|+42|ff|FF|10|3000000000]"},
        {f, "[-1|-9223372036854775808|-2|5]"},
        {g, "[3.14|1.000000e+03|0.5|  -1.000]"},
        {h, "[ok|  a|b  |xy]"},
        {i, "-2147483648 2147483647"},
        {j, "(null)"},
        {k, "no directives"},
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(cases[n].result, cases[n].expected);
    }
}

TEST(CString, FormatReplacesTheWholeTextAndMayUseItself)
{
    CString text("abc");
    // The argument is the string being overwritten, so its old text must stay readable until the
    // result is complete.
    text.Format("[%s]", text);
    EXPECT_EQ(text, "[abc]");
}

// Formats are checked when the program is built; these are the verdicts the compiler acts on.
static_assert(format_detail::Check<int>("Row %d") == nullptr);
// Null means the format is accepted, anything else that it is refused. CString counts as a text
// for %s, just like a C string.
static_assert(format_detail::Check<CString, const char*>("%s%s") == nullptr);
static_assert(format_detail::Check<>("%%") == nullptr);
static_assert(format_detail::Check<const char*>("%d") != nullptr);
static_assert(format_detail::Check<int>("%s") != nullptr);
static_assert(format_detail::Check<double>("%d") != nullptr);
// Refused although a bool would promote to int in a printf call, so the check looks at the type as
// given.
static_assert(format_detail::Check<bool>("%d") != nullptr);
// Too few arguments are refused, and so are too many in the next line.
static_assert(format_detail::Check<>("%d") != nullptr);
static_assert(format_detail::Check<int, int>("%d") != nullptr);
static_assert(format_detail::Check<int>("%n") != nullptr);
static_assert(format_detail::Check<void*>("%p") != nullptr);
static_assert(format_detail::Check<int>("%") != nullptr);
static_assert(format_detail::Check<int>("%99999d") != nullptr);
static_assert(format_detail::Check<int>("%*d") != nullptr);

TEST(CString, AppendConcatenatesAndMayTakeItsOwnText)
{
    CString text("ab");
    text += text;
    EXPECT_EQ(text, "abab");
    // The view is taken anew in each round, because growing may move the text it points to. Ten
    // rounds of 3 characters on top of 4 make 34.
    for (int n = 0; n < 10; ++n)
        text.Append(text.View().substr(0, 3));
    EXPECT_EQ(text.GetLength(), 34);
    EXPECT_EQ(text.Left(7), "abababa");
    const CString joined = CString("x") + "y" + std::string("z");
    EXPECT_EQ(joined, "xyz");
    EXPECT_EQ("<" + joined, "<xyz");
    CString withChar;
    withChar += 'q';
    EXPECT_EQ(withChar, "q");
}

TEST(CString, AssignmentCopiesAndMoves)
{
    CString original("text");
    CString copy = original;
    copy += "!";
    EXPECT_EQ(original, "text");
    CString moved = std::move(copy);
    EXPECT_EQ(moved, "text!");
    // Assigns the string a part of itself, so the characters must survive while they are moved to
    // the front.
    moved = moved.View().substr(1);
    EXPECT_EQ(moved, "ext!");
    moved = static_cast<const char*>(nullptr);
    EXPECT_TRUE(moved.IsEmpty());
    EXPECT_STREQ(moved.GetString(), "");
}

TEST(CString, EqualityIsWholeStringAndCountsZeroBytes)
{
    // The length is given because a plain C string would end at the zero byte. A comparison that
    // stopped there would also call this text equal to "a".
    const CString withZero(std::string_view("a\0b", 3));
    EXPECT_EQ(withZero.GetLength(), 3);
    EXPECT_FALSE(withZero == "a");
    EXPECT_TRUE(withZero == std::string_view("a\0b", 3));
    EXPECT_TRUE(CString("<") == "<");
    EXPECT_FALSE(CString("<<") == "<");
    EXPECT_TRUE(CString() == "");
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_FALSE(CString(" ").IsEmpty());
}

TEST(CString, PreallocateKeepsTheText)
{
    CString text("keep");
    text.Preallocate(1 << 20);
    // A negative size must leave the text alone, just as the large one before it does.
    text.Preallocate(-5);
    EXPECT_EQ(text, "keep");
    text.Empty();
    EXPECT_TRUE(text.IsEmpty());
}
