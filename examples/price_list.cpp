// Writes a small price list page: price_list [FILE [SPECIAL]]
#include <HtmlEscape.h>
#include <Quorvel.h>

#include <cstdio>

int main(int argc, char** argv)
{
    const char* name = argc > 1 ? argv[1] : "price_list.html";
    Quorvel page("Price list", "The tea shop", "Our teas", "Fresh leaves every Monday.", "https://example.org/",
        "Visit us", "#FFFFFF", "#000000");
    page.AddHeadlineRow(3, "Tea", "Price", "Contact");
    page.AddCellRow("Darjeeling", "4.50", "<orders@example.org>");
    page.AddCellRow("Sencha", "3.80", "<orders@example.org>");
    page.AddCellRow("Rooibos (caffeine-free)", "2.90", "<orders@example.org>");
    // Text from outside goes in escaped, so that it shows as written and adds no markup.
    const char* special = argc > 2 ? argv[2] : "Earl Grey & \"Lady\" <limited>";
    page.AddCellRow(HtmlText(special), "5.10", "<orders@example.org>");
    if (!page.WriteToFile(name)) {
        std::fprintf(
            stderr, "price_list: could not write \"%s\": %s\n", name, page.GetLastWriteError().message().c_str());
        return 1;
    }
    std::printf("%s\n", name);
    return 0;
}
