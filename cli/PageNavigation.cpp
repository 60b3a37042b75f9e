/*
 * Derives the names of a set's pages from the first page's path and writes the captions that link
 * neighbouring pages. Both captions take their links from PageLink, which takes the name from
 * PageFileName, so one rule names the files and the link targets alike. Nothing is stored: each
 * call works the name out again from the first page's path and a number.
 */
#include "PageNavigation.h"

namespace {

std::string_view Folder(std::string_view path)
{
    // Keeps the slash, so the result's size is where the file name begins: 4 for "out/a.html", 0
    // for a bare name.
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string PageOfCount(std::uint64_t number, std::uint64_t count)
{
    return "page " + std::to_string(number) + " of " + std::to_string(count);
}

// Link and text go in unescaped: PageLink leaves only letters, digits, "-._~" and "%" in the link,
// and the texts passed here are fixed words.
std::string Anchor(const std::string& link, std::string_view text, std::string_view rel = {})
{
    std::string anchor = "<a ";
    if (!rel.empty())
        anchor.append("rel=\"").append(rel).append("\" ");
    anchor += "href=\"" + link + "\">";
    anchor.append(text).append("</a>");
    return anchor;
}

}  // namespace

std::string PageFileName(std::string_view first, std::uint64_t number)
{
    if (number <= 1)
        return std::string(first);
    const std::size_t nameAt = Folder(first).size();
    // The last dot counts only inside the file name: in "v1.2/report" it lies before nameAt (5),
    // so page 2 is "v1.2/report-2".
    const std::size_t dot = first.rfind('.');
    // A dot that starts the name (".page") makes it hidden, not an extension.
    const std::size_t split = dot != std::string_view::npos && dot > nameAt ? dot : first.size();
    std::string name(first.substr(0, split));
    name.append("-").append(std::to_string(number)).append(first.substr(split));
    return name;
}

std::string PageLink(std::string_view first, std::uint64_t number)
{
    const std::string path = PageFileName(first, number);
    const std::string_view name = std::string_view(path).substr(Folder(path).size());
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string link;
    link.reserve(name.size());
    for (const char c : name) {
        // As a signed char, a byte from 0x80 up would be negative and index outside kHex. A space
        // (0x20) becomes "%20".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (unreserved) {
            link.push_back(c);
        } else {
            link.push_back('%');
            link.push_back(kHex[byte >> 4]);
            link.push_back(kHex[byte & 15]);
        }
    }
    return link;
}

std::string PagedCaption(std::string_view caption, std::string_view first, std::uint64_t number, std::uint64_t count)
{
    std::string text(caption);
    text.append("<br><small><small>").append(PageOfCount(number, count));
    if (number > 1)
        text.append(" | ").append(Anchor(PageLink(first, number - 1), "previous page"));
    if (number < count)
        text.append(" | ").append(Anchor(PageLink(first, number + 1), "next page"));
    text.append("</small></small>");
    return text;
}

std::string ModernPagedCaption(
    std::string_view caption, std::string_view first, std::uint64_t number, std::uint64_t count)
{
    std::string text(caption);
    text.append("<br><small>").append(PageOfCount(number, count));
    if (number > 1)
        text.append(" | ").append(Anchor(PageLink(first, number - 1), "previous page", "prev"));
    if (number < count)
        text.append(" | ").append(Anchor(PageLink(first, number + 1), "next page", "next"));
    text.append("</small>");
    return text;
}

std::string NextPageLinkText(std::uint64_t number, std::uint64_t count)
{
    // Here number is the page led to, not the one the link stands on.
    return "next page: " + std::to_string(number) + " of " + std::to_string(count);
}
