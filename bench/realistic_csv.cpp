// A CSV as people have it, for the whole-process benchmarks: 5 columns (a name, an amount, a
// note, a city, a code), about 58 bytes a cell, with mixed numbers (integers, decimals, negative,
// thousands separators, exponents), names in Latin with accents, Greek, Cyrillic and CJK scripts,
// quoted fields with commas and doubled quotes, and `& < >`. The same rows for the same seed on
// every machine: the generator is its own (splitmix64), not the standard library's distributions,
// whose results differ between implementations.
//
//   realistic_csv ROWS [SEED] > table.csv          # SEED defaults to 1
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// One instance is passed by reference through all the column functions, so every draw shifts the
// ones after it. Adding, removing or reordering a draw changes the rest of the table for a given
// seed.
class Random {
public:
    // Any seed will do, zero included, because Next adds its constant before it mixes.
    explicit Random(std::uint64_t seed)
        : state_(seed)
    { }

    std::uint64_t Next()
    {
        // The state only steps by an odd constant, wrapping modulo 2^64, so it passes through
        // every 64-bit value before it repeats. The mixing below works on a copy and never feeds
        // back into the state.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }

    /// A number in [0, bound).
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

    // N is deduced from the array, so the index stays inside it and the bound is never zero.
    // Changing the number of entries in a word list changes which words a seed picks.
    template <std::size_t N> std::string_view Pick(const std::string_view (&words)[N]) { return words[Below(N)]; }

private:
    std::uint64_t state_;
};

// Given and family names in the four scripts, as UTF-8.
constexpr std::string_view kGiven[] = {
    "Zoë",
    "Jürgen",
    "François",
    "Łucja",
    "Søren",
    "Inês",
    "Ægir",
    "Dvořák",
    "Ólafur",
    "José",
    "Mary",
    "Noah",
    "Γιώργος",
    "Ελένη",
    "Δημήτρης",
    "Αθηνά",
    "Иван",
    "Наталья",
    "Дмитрий",
    "Ёлка",
    "王",
    "李",
    "佐藤",
    "김",
    "Björn",
    "Çağla",
    "Ñuño",
    "Œdipe",
    "Smith",
    "O'Brien",
};
constexpr std::string_view kFamily[] = {
    "Müller",
    "Łukasiewicz",
    "Gonçalves",
    "Ångström",
    "Nørgaard",
    "Sánchez",
    "Dubois-Lévêque",
    "Őrsi",
    "Černý",
    "Smith",
    "van der Berg",
    "McAllister",
    "Παπαδόπουλος",
    "Οικονόμου",
    "Καραγιάννη",
    "Смирнов",
    "Кузнецова",
    "Попов-Волков",
    "小明",
    "秀英",
    "太郎",
    "민준",
    "Ibáñez",
    "Żółkiewski",
};
// Cities are also written into unquoted fields, so an entry with a comma would split the column.
constexpr std::string_view kCities[] = {
    "Zürich",
    "São Paulo",
    "Kraków",
    "Αθήνα",
    "Θεσσαλονίκη",
    "Москва",
    "Санкт-Петербург",
    "北京",
    "東京",
    "서울",
    "Reykjavík",
    "Besançon",
    "New York",
    "Łódź",
    "Malmö",
    "Ciudad de México",
};
constexpr std::string_view kWords[] = {
    "order",
    "invoice",
    "shipped",
    "returned",
    "pending",
    "paid",
    "late",
    "urgent",
    "review",
    "approved",
    "draft",
    "κατάσταση",
    "заказ",
    "確認済み",
    "naïve",
    "café",
    "façade",
    "résumé",
    "total",
    "net",
    "gross",
};
// Code may write these outside quotes and adds no escaping, so entries must hold no comma and no
// double quote.
constexpr std::string_view kMarkup[] = {
    "R&D",
    "<b>bold</b>",
    "a < b",
    "x > y",
    "Smith & Sons",
    "<i>",
    "&amp;",
    "5 > 3 & 2 < 4",
    "AT&T",
    "<br/>",
    "-->",
    "Q&A",
};

// Collects one line, then gathers finished lines into large writes. It adds no quoting or
// escaping: callers write their own quotes and commas. Nothing is flushed on destruction, so the
// last lines are lost unless Flush is called.
class CsvWriter {
public:
    CsvWriter() { line_.reserve(1024); }

    void Text(std::string_view text) { line_.append(text); }
    void Char(char c) { line_.push_back(c); }

    template <typename Integer> void Number(Integer value)
    {
        // A 64-bit integer takes at most 20 characters in decimal, sign included, so the
        // conversion cannot run out of room and its error code needs no check. to_chars writes no
        // terminator, hence the append by length.
        char digits[32];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        line_.append(digits, result.ptr);
    }

    /// Flushes a full line to standard output; false when the write failed.
    bool EndLine()
    {
        line_.push_back('\n');
        buffer_.append(line_);
        line_.clear();
        // Below 1 MiB this returns true without writing, so a failed write shows only at the line
        // that fills the buffer, or at the final Flush.
        return buffer_.size() < (1U << 20U) || Flush();
    }

    bool Flush()
    {
        // An empty buffer counts as written, since 0 equals 0. After a failure the bytes are
        // dropped all the same, so a caller should stop rather than retry.
        const bool written = std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) == buffer_.size();
        buffer_.clear();
        return written;
    }

private:
    std::string line_;
    std::string buffer_;
};

// "1,234,567" for 1234567.
void WithThousands(CsvWriter& out, std::uint64_t value)
{
    const std::string digits = std::to_string(value);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: for 1234567, at i = 1 (6
        // left) and i = 4 (3 left). The test on i keeps 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out.Char(',');
        }
        out.Char(digits[i]);
    }
}

void Name(CsvWriter& out, Random& random)
{
    out.Text(random.Pick(kGiven));
    out.Char(' ');
    out.Text(random.Pick(kFamily));
    out.Char(' ');
    out.Text(random.Pick(kFamily));
    // Two rows in three get a city, which varies the length of the field.
    if (random.Below(3) != 0) {
        out.Text(" (");
        out.Text(random.Pick(kCities));
        out.Char(')');
    }
}

// Integers, decimals, negative, thousands separators (quoted, as they hold commas), exponents.
void Amount(CsvWriter& out, Random& random)
{
    switch (random.Below(6)) {
    case 0:
        // The cast comes before the subtraction because Below returns an unsigned type, in which a
        // small draw minus 1000000 would wrap. The range is -1000000 to 999999.
        out.Number(static_cast<std::int64_t>(random.Below(2000000)) - 1000000);
        break;
    case 1:
        out.Number(random.Below(100000));
        out.Char('.');
        // Number pads no zeros, so the offset keeps the fraction at two digits, 10 to 99. The
        // other cases use the same trick for three and four digits.
        out.Number(random.Below(90) + 10);
        break;
    case 2:
        // The sign is written apart from the number, so a whole part of 0 still comes out
        // negative, as in -0.250.
        out.Char('-');
        out.Number(random.Below(10000));
        out.Char('.');
        out.Number(random.Below(900) + 100);
        break;
    case 3:
        out.Char('"');
        WithThousands(out, random.Below(1000000000));
        out.Char('.');
        out.Number(random.Below(90) + 10);
        out.Char('"');
        break;
    case 4:
        out.Number(random.Below(9) + 1);
        out.Char('.');
        out.Number(random.Below(9000) + 1000);
        // One draw settles both the letter's case and the exponent's sign, giving forms such as
        // 3.1416e+7 or 3.1416E-7.
        out.Text(random.Below(2) == 0 ? "e+" : "E-");
        out.Number(random.Below(30) + 1);
        break;
    default:
        out.Char('"');
        out.Char('-');
        WithThousands(out, random.Below(10000000));
        out.Char('"');
        break;
    }
}

// A quoted note with commas and doubled quotes.
void Note(CsvWriter& out, Random& random)
{
    out.Char('"');
    out.Text(random.Pick(kWords));
    out.Text(", ");
    out.Text(random.Pick(kWords));
    // Inside a quoted field a doubled quote stands for one, so a reader gets "late" in quotes from
    // ""late"".
    out.Text(", \"\"");
    out.Text(random.Pick(kWords));
    out.Text("\"\" said ");
    out.Text(random.Pick(kGiven));
    out.Text(", ");
    out.Text(random.Pick(kWords));
    out.Char(' ');
    out.Text(random.Pick(kWords));
    out.Text("; ");
    out.Text(random.Pick(kWords));
    out.Char(' ');
    out.Text(random.Pick(kWords));
    out.Char(' ');
    out.Text(random.Pick(kWords));
    out.Char(' ');
    out.Text(random.Pick(kWords));
    out.Text(", see ");
    out.Text(random.Pick(kFamily));
    out.Text(", p. ");
    out.Number(random.Below(500) + 1);
    out.Char('"');
}

void Place(CsvWriter& out, Random& random)
{
    out.Text(random.Below(2) == 0 ? "EUR " : "€ ");
    out.Text(random.Pick(kCities));
    out.Text(" / ");
    out.Text(random.Pick(kCities));
    out.Char(' ');
    out.Number(random.Below(99999));
    out.Char(' ');
    out.Text(random.Pick(kWords));
    out.Char(' ');
    out.Text(random.Pick(kWords));
    out.Char(' ');
    out.Text(random.Pick(kWords));
}

// Markup characters, quoted or not.
void Code(CsvWriter& out, Random& random)
{
    // Drawn once and kept, so that the opening quote, the separator and the closing quote agree.
    const bool quoted = random.Below(2) == 0;
    if (quoted) {
        out.Char('"');
    }
    out.Text(random.Pick(kMarkup));
    out.Char(' ');
    out.Text(random.Pick(kWords));
    out.Char(' ');
    out.Text(random.Pick(kMarkup));
    out.Char(' ');
    out.Text(random.Pick(kGiven));
    // A comma is allowed only inside quotes; in an unquoted field it would start a sixth column.
    out.Char(quoted ? ',' : ';');
    out.Char(' ');
    out.Text(random.Pick(kMarkup));
    out.Char(' ');
    out.Text(random.Pick(kWords));
    out.Char(' ');
    out.Text(random.Pick(kWords));
    out.Char(' ');
    out.Number(random.Below(1000));
    if (quoted) {
        out.Char('"');
    }
}

// Accepts plain decimal digits only: from_chars reports an error for an empty text, a sign, a
// leading space or a value beyond 64 bits, and the pointer check rejects trailing characters, as
// in 10x.
bool ParseCount(const char* text, std::uint64_t& value)
{
    const char* end = text + std::strlen(text);
    const auto result = std::from_chars(text, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

int main(int argc, char** argv)
{
    std::uint64_t rows = 0;
    std::uint64_t seed = 1;
    if (argc < 2 || argc > 3 || !ParseCount(argv[1], rows) || (argc == 3 && !ParseCount(argv[2], seed))) {
        std::fputs("usage: realistic_csv ROWS [SEED] > table.csv\n", stderr);
        return 2;
    }
    Random random(seed);
    CsvWriter out;
    // The titles must keep the order of the calls in the loop. With ROWS at 0 this line is the
    // whole output.
    out.Text("Name,Amount,Note,Place,Code");
    bool written = out.EndLine();
    // Stops at the first failed write, for instance on a full disk, instead of generating the
    // remaining rows.
    for (std::uint64_t row = 0; row < rows && written; ++row) {
        Name(out, random);
        out.Char(',');
        Amount(out, random);
        out.Char(',');
        Note(out, random);
        out.Char(',');
        Place(out, random);
        out.Char(',');
        Code(out, random);
        written = out.EndLine();
    }
    // Two flushes are needed: the first hands over the lines still short of 1 MiB, the second
    // empties stdio's own buffer, where a write error may only then appear.
    if (!written || !out.Flush() || std::fflush(stdout) != 0) {
        std::perror("realistic_csv: standard output");
        return 1;
    }
    return 0;
}
