// Runs random sequences of CString operations next to a plain std::string model of the same
// operations and stops at the first result, or text, in which the two differ.
#include "FuzzInput.h"

#include "CString.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace {

using Index = CString::Index;

// ---- The model: the defined meaning of each operation, written the plain way. ----

Index Clamp(Index value, Index high)
{
    // Expects `high` to be at least 0. With a high of 5, -3 gives 0 and 9 gives 5.
    return value < 0 ? 0 : std::min(value, high);
}

Index ModelFind(const std::string& text, std::string_view needle, Index start)
{
    const auto length = static_cast<Index>(text.size());
    const auto needleLength = static_cast<Index>(needle.size());
    if (start < 0)
        start = 0;
    // Also keeps the sum in the loop from overflowing, since `start` may be as large as
    // PTRDIFF_MAX.
    if (start > length)
        return -1;
    // An empty needle matches at once, even at the end: in "abc", start 3 gives 3, while start 4
    // has already given -1.
    for (Index at = start; at + needleLength <= length; ++at)
        if (std::string_view(text).substr(static_cast<std::size_t>(at), needle.size()) == needle)
            return at;
    return -1;
}

// The count is limited to what is left after `first`, without adding the two, so extreme values
// cannot overflow. A negative `first` becomes 0 and does not shorten the count: for "hello", -2
// and 3 give "hel", and 4 and 9 give "o".
std::string ModelMid(const std::string& text, Index first, Index count)
{
    const auto length = static_cast<Index>(text.size());
    const Index begin = Clamp(first, length);
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(Clamp(count, length - begin)));
}

std::string ModelLeft(const std::string& text, Index count)
{
    return text.substr(0, static_cast<std::size_t>(Clamp(count, static_cast<Index>(text.size()))));
}

std::string ModelRight(const std::string& text, Index count)
{
    // Limiting the count first keeps the subtraction below from wrapping round; a count of 2 on
    // "hello" starts at 3.
    const auto length = static_cast<std::size_t>(Clamp(count, static_cast<Index>(text.size())));
    return text.substr(text.size() - length);
}

// Replaces from left to right without looking at inserted text again: "aa" to "a" in "aaa" gives
// "aa" and a count of 1.
Index ModelReplace(std::string& text, const std::string& oldText, const std::string& newText)
{
    // An empty text would match everywhere without moving `at` on, and the loop would not end.
    if (oldText.empty())
        return 0;
    std::string result;
    Index replaced = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, oldText.size(), oldText) == 0) {
            result += newText;
            at += oldText.size();
            ++replaced;
        } else {
            result += text[at++];
        }
    }
    text = result;
    return replaced;
}

Index ModelRemove(std::string& text, char character)
{
    std::string kept;
    for (char c : text)
        if (c != character)
            kept += c;
    const auto removed = static_cast<Index>(text.size() - kept.size());
    text = kept;
    return removed;
}

// What printf makes of a format; the reference for CString::Format.
template <class... Args> std::string Printf(const char* format, Args... args)
{
    // The first call only measures. The second needs one byte more for the terminating zero, which
    // the resize then drops; going by the length rather than by a zero also keeps zero bytes that
    // "%c" wrote.
    const int needed = std::snprintf(nullptr, 0, format, args...);
    FUZZ_CHECK(needed >= 0);
    std::string out(static_cast<std::size_t>(needed) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, args...);
    out.resize(static_cast<std::size_t>(needed));
    return out;
}

// printf stops a "%s" argument at its first zero byte, CString does not; texts compared
// against printf therefore hold none.
std::string WithoutZeros(std::string_view text)
{
    std::string out(text);
    // Takes the zeros out instead of cutting there, so "a", zero, "b" becomes "ab" and the rest of
    // the input still gets used.
    std::erase(out, '\0');
    return out;
}

// ---- The run. ----

void CheckSame(const CString& actual, const std::string& expected)
{
    // Shows both texts before the checks, because a failed check aborts. "%.*s" stops at a zero
    // byte, so the output may be shorter than the text.
    if (actual.View() != expected)
        std::fprintf(stderr, "CString: \"%.*s\"\nmodel:   \"%s\"\n", static_cast<int>(actual.GetLength()),
            actual.GetString(), expected.c_str());
    FUZZ_CHECK(actual.GetLength() == static_cast<Index>(expected.size()));
    FUZZ_CHECK(actual.View() == expected);
    FUZZ_CHECK(actual.IsEmpty() == expected.empty());
    // The length does not count the terminator, so it has to stand exactly at that index, also
    // when the text holds zeros.
    FUZZ_CHECK(actual.GetString()[actual.GetLength()] == '\0');
}

// An index or count near the text, sometimes one at the ends of the type's range.
Index TakeIndex(FuzzInput& in, Index length)
{
    // Adding to or negating the values at the ends can overflow, and 1 << 32 turns into 0 when cut
    // to 32 bits.
    static constexpr std::array<Index, 8> kFar = {PTRDIFF_MIN, PTRDIFF_MIN + 1, PTRDIFF_MAX, PTRDIFF_MAX - 1, INT_MIN,
        INT_MAX, Index{1} << 32, -(Index{1} << 32)};
    const std::uint8_t byte = in.Byte();
    if (byte >= 248)
        return kFar[byte - 248];
    // Gives -4 to length + 4, both sides of the valid range: for length 3, the byte modulo 12 less
    // 4 is -4 to 7. As the byte is below 248, the result is at most 243 in a longer text.
    return static_cast<Index>(byte % (length + 9)) - 4;
}

// A string and the model at the same index hold the same text between operations. An operation
// that changes one has to change the other in step.
struct Pool {
    std::array<CString, 3> strings;
    std::array<std::string, 3> models;
};

// A text to operate with: from the input, or a piece of one of the pool's strings, passed as a
// view into that string, so that operations on it see their own text as argument.
std::string_view TakeArgument(FuzzInput& in, const Pool& pool)
{
    const std::uint8_t choice = in.Byte();
    if (choice == 255)
        return {};  // empty, and without data
    if (choice % 4 != 0)
        return in.Text();
    // Choice 4, for example, takes string 1, as 4 / 4 % 3 is 1.
    const CString& source = pool.strings[choice / 4 % 3];
    const std::string_view view = source.View();
    // The added 1 allows a start at the very end and avoids a modulo by zero for an empty string.
    // With 5 characters, bytes 8 and 6 give first 2 and count 2.
    const auto first = static_cast<std::size_t>(in.Byte()) % (view.size() + 1);
    const auto count = static_cast<std::size_t>(in.Byte()) % (view.size() - first + 1);
    return view.substr(first, count);
}

// Gives `target` and `model` the same formatted text by two routes; the comparison follows in the
// caller's loop. Format goes by the type of the argument, while the reference needs the length
// modifier or cast that matches it.
void RunFormat(FuzzInput& in, CString& target, std::string& model)
{
    switch (in.Byte() % 10) {
    case 0: {
        const std::string_view text = in.Text();  // zero bytes included
        target.Format("%s", text);
        // The model is the text itself, as printf would stop at the first zero byte.
        model = text;
        break;
    }
    case 1: {
        // Separate declarators are evaluated from left to right, so the bytes are taken in a fixed
        // order and an input replays the same; arguments of one call would have no such order.
        const std::string a = WithoutZeros(in.Text()), b = WithoutZeros(in.Text());
        const CString c = WithoutZeros(in.Text());
        target.Format("[%8s|%-8s|%.3s|%5.2s]", a, b, c, a.c_str());
        model = Printf("[%8s|%-8s|%.3s|%5.2s]", a.c_str(), b.c_str(), c.GetString(), a.c_str());
        break;
    }
    case 2: {
        const auto a = in.Raw<int>(), b = in.Raw<int>();
        target.Format("%d|%i|%5d|%-6d|%+d|%05d|% d", a, b, a, b, a, b, a);
        model = Printf("%d|%i|%5d|%-6d|%+d|%05d|% d", a, b, a, b, a, b, a);
        break;
    }
    case 3: {
        const auto a = in.Raw<long long>();
        // The directives have no length modifier, yet all 64 bits are expected, as the "ll" forms
        // in the reference show.
        target.Format("%d %u %x %X %o %#x %.3d", a, a, a, a, a, a, a);
        model = Printf("%lld %llu %llx %llX %llo %#llx %.3lld", a, static_cast<unsigned long long>(a),
            static_cast<unsigned long long>(a), static_cast<unsigned long long>(a), static_cast<unsigned long long>(a),
            static_cast<unsigned long long>(a), a);
        break;
    }
    case 4: {
        // An int under an unsigned directive reads as the unsigned int of the same bits.
        const auto a = in.Raw<int>();
        const auto b = in.Raw<short>();
        const auto u = static_cast<unsigned>(a);
        // Widened to int before it becomes unsigned, so a short of -1 is expected as 4294967295
        // and not as 65535.
        const auto v = static_cast<unsigned>(static_cast<int>(b));
        target.Format("%u %x %#o %X|%u %x", a, a, a, a, b, b);
        model = Printf("%u %x %#o %X|%u %x", u, u, u, u, v, v);
        break;
    }
    case 5: {
        const auto a = in.Raw<unsigned>();
        const auto b = in.Raw<std::size_t>();
        const auto c = in.Raw<long>();
        target.Format("%u %d|%zu %lu|%ld %li", a, a, b, b, c, c);
        // An unsigned value under "%d" is expected to stay positive, so the reference uses "%u"
        // for it.
        model = Printf("%u %u|%zu %zu|%ld %li", a, a, b, b, c, c);
        break;
    }
    case 6: {
        const auto a = static_cast<char>(in.Byte());
        const auto b = in.Raw<int>();
        const auto c = static_cast<unsigned char>(in.Byte());
        target.Format("%c%c%3c%-3c|%d|%d", a, b, a, c, a, c);
        // Under "%c" only the low byte of `b` is written; under "%d" a char is written as its
        // number.
        model = Printf("%c%c%3c%-3c|%d|%d", a, b, a, c, a, c);
        break;
    }
    case 7: {
        // The bits may form an infinity, a NaN or a huge value; the largest double takes 309
        // digits before the point under "%f".
        const auto a = in.Raw<double>();
        target.Format("%f %.2f %e %g %10.3f %-12.4E %G %.0f", a, a, a, a, a, a, a, a);
        model = Printf("%f %.2f %e %g %10.3f %-12.4E %G %.0f", a, a, a, a, a, a, a, a);
        break;
    }
    case 8: {
        const auto a = in.Raw<double>();
        const auto b = in.Raw<float>();
        target.Format("%a %A %.3a|%g %a", a, a, a, b, b);
        model = Printf("%a %A %.3a|%g %a", a, a, a, static_cast<double>(b), static_cast<double>(b));
        break;
    }
    default: {
        // The string formats itself: its own text is an argument, with percent signs around it.
        const std::string before = model;
        // For the text "ab" the result begins "%ab%|ab|". The target must not be overwritten
        // before both arguments are read.
        target.Format("%%%s%%|%s|%5.1f%%", target, target, 12.25);
        model = "%" + before + "%|" + before + "|" + Printf("%5.1f%%", 12.25);
        break;
    }
    }
}

void RunOperation(FuzzInput& in, Pool& pool)
{
    // One byte picks both string and operation: 43 gives string 1 and, as 43 / 3 % 14 is 0, the
    // first case.
    const std::uint8_t selector = in.Byte();
    CString& s = pool.strings[selector % 3];
    std::string& m = pool.models[selector % 3];
    // Read for every operation, used or not, so the layout of the input is the same for all of
    // them.
    const std::size_t other = in.Byte() % 3;
    // The length before the operation; later cases still use it after the string has changed.
    const auto length = static_cast<Index>(m.size());

    switch (selector / 3 % 14) {
    case 0: {
        const std::string_view needle = TakeArgument(in, pool);
        const Index start = TakeIndex(in, length);
        FUZZ_CHECK(s.Find(needle, start) == ModelFind(m, needle, start));
        FUZZ_CHECK(s.Find(needle) == ModelFind(m, needle, 0));
        break;
    }
    case 1: {
        const auto character = static_cast<char>(in.Byte());
        const Index start = TakeIndex(in, length);
        FUZZ_CHECK(s.Find(character, start) == ModelFind(m, std::string_view(&character, 1), start));
        break;
    }
    case 2: {
        const Index first = TakeIndex(in, length), count = TakeIndex(in, length);
        CheckSame(s.Mid(first, count), ModelMid(m, first, count));
        // Without a count, Mid has to reach the end; the model gets the whole length, which it
        // cuts to what is left.
        CheckSame(s.Mid(first), ModelMid(m, first, length));
        break;
    }
    case 3: {
        const Index count = TakeIndex(in, length);
        CheckSame(s.Left(count), ModelLeft(m, count));
        CheckSame(s.Right(count), ModelRight(m, count));
        break;
    }
    case 4: {
        const std::string_view oldText = TakeArgument(in, pool);
        const std::string_view newText = TakeArgument(in, pool);
        const std::string oldCopy(oldText), newCopy(newText);  // the views may die with the change
        const Index expected = ModelReplace(m, oldCopy, newCopy);
        // The views themselves go to Replace, so its arguments may lie in the text it rewrites;
        // the model works from the copies.
        FUZZ_CHECK(s.Replace(oldText, newText) == expected);
        break;
    }
    case 5: {
        const auto character = static_cast<char>(in.Byte());
        FUZZ_CHECK(s.Remove(character) == ModelRemove(m, character));
        break;
    }
    case 6: {
        const std::string_view text = TakeArgument(in, pool);
        const std::string copy(text);
        switch (in.Byte() % 5) {
        case 0:
            s.Append(text);
            m += copy;
            break;
        case 1:
            s += text;
            m += copy;
            break;
        case 2:
            s += copy.c_str();  // stops at a zero byte
            m += std::string(copy.c_str());
            break;
        case 3:
            // A zero character is appended like any other and makes the text one longer.
            s += copy.empty() ? '\0' : copy[0];
            m += copy.empty() ? '\0' : copy[0];
            break;
        default:
            CheckSame(s + text, m + copy);
            CheckSame(text + s, copy + m);
            break;
        }
        break;
    }
    case 7:
        s = pool.strings[other];  // itself too
        m = pool.models[other];
        break;
    case 8: {
        CString& source = pool.strings[other];
        // For a move to itself the model keeps its text, so the check after the operation demands
        // that the string kept it as well. For another source, its model is set anew from what the
        // move left there.
        const bool itself = &source == &s;
        m = pool.models[other];
        s = std::move(source);
        // Moved from, the string is valid, whatever it holds.
        if (!itself)
            pool.models[other] = std::string(source.View());  // NOLINT(bugprone-use-after-move)
        break;
    }
    case 9: {
        const std::string_view text = TakeArgument(in, pool);
        const std::string copy(text);
        switch (in.Byte() % 3) {
        case 0:
            s = text;  // may be a view into s itself
            m = copy;
            break;
        case 1:
            s = copy.c_str();
            m = copy.c_str();
            break;
        default:
            // A null pointer is expected to give the empty text.
            s = static_cast<const char*>(nullptr);
            m.clear();
            break;
        }
        break;
    }
    case 10:
        RunFormat(in, s, m);
        break;
    case 11: {
        const std::string_view text = TakeArgument(in, pool);
        const std::string copy(text);
        FUZZ_CHECK((s == pool.strings[other]) == (m == pool.models[other]));
        FUZZ_CHECK((s == text) == (m == copy));
        // A C string ends at its first zero, so a text holding one equals the view above but not
        // this pointer; the model follows the same rule.
        FUZZ_CHECK((s == copy.c_str()) == (m == copy.c_str()));
        FUZZ_CHECK((s == static_cast<const char*>(nullptr)) == m.empty());
        break;
    }
    case 12: {
        const std::string_view text = in.Text();
        const std::string copy(text);
        CheckSame(CString(text), copy);
        CheckSame(CString(copy), copy);
        CheckSame(CString(copy.c_str()), copy.c_str());
        CheckSame(CString(s), m);
        // An empty text has no valid index, and the modulo below would divide by zero.
        if (!m.empty()) {
            const auto at = static_cast<Index>(in.Byte()) % length;
            FUZZ_CHECK(s.GetAt(at) == m[static_cast<std::size_t>(at)]);
        }
        break;
    }
    default:
        switch (in.Byte() % 3) {
        case 0:
            s.Empty();
            m.clear();
            break;
        case 1:
            // Asks for -20 to 1000, so negative sizes and ones below the present length come up
            // too.
            s.Preallocate(static_cast<Index>(in.Byte()) * 4 - 20);  // the text stays as it is
            break;
        default: {
            // The text up to the new length stays; the caller fills in the rest.
            const Index newLength = static_cast<Index>(in.Byte()) - 8;
            char* buffer = s.GetBufferSetLength(newLength);
            // The number of old characters that survive. From length 5 to 8 it is 5 and three
            // stars follow; from 5 to 3 it is 3 with nothing to fill; a negative length gives 0
            // and an empty text.
            const auto kept = static_cast<std::size_t>(std::clamp<Index>(newLength, 0, length));
            m.resize(static_cast<std::size_t>(std::max<Index>(newLength, 0)), '*');
            // Relies on the model having its new size already, which marks the end of the part to
            // fill.
            std::fill(buffer + kept, buffer + m.size(), '*');
            break;
        }
        }
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    Pool pool;
    // The first three texts of the input are the starting contents; the bytes after them are the
    // operations.
    for (std::size_t i = 0; i < pool.strings.size(); ++i) {
        const std::string_view text = in.Text();
        pool.strings[i] = text;
        pool.models[i] = text;
    }
    // The limit bounds the run on long inputs. Reads past the end give zeros, so an operation that
    // the input breaks off in still completes.
    for (int operations = 0; operations < 200 && !in.AtEnd(); ++operations) {
        RunOperation(in, pool);
        // Looks at all three strings, not just the one operated on, so a change that spills over
        // into another string is noticed at once.
        for (std::size_t i = 0; i < pool.strings.size(); ++i) {
            CheckSame(pool.strings[i], pool.models[i]);
            if (pool.models[i].size() > 65536) {
                // Appending and formatting a string to itself doubles it: keep the run small.
                pool.strings[i].Empty();
                // String and model are emptied together, or the next comparison would fail.
                pool.models[i].clear();
            }
        }
    }
    return 0;
}
