/*
 * Builds the banner and footer from templates and fills the head in place, all by successive
 * replacement of placeholders with texts put in unescaped.
 */
#include "PageParts.h"

#include "PageTemplates.h"

namespace page_parts {

namespace tpl = page_templates;

CString BuildBanner(std::string_view scrollText)
{
    if (scrollText.empty())
        return {};
    CString banner(tpl::kBanner);
    banner.Replace(tpl::kScrollText, scrollText);
    return banner;
}

void FillHead(CString& head, const HeadTexts& texts)
{
    head.Replace(tpl::kTitle, texts.title);
    head.Replace(tpl::kAuthor, texts.author);
    head.Replace(tpl::kBkColor, texts.bkColor);
    head.Replace(tpl::kTextColor, texts.textColor);
    head.Replace(tpl::kCaption, texts.caption);
    // Goes last so that a title or colour placeholder spelled in the scroll text is not filled
    // during this call.
    head.Replace(tpl::kMarquee, texts.marquee);
}

CString BuildFooter(std::string_view link, std::string_view linkText, const COleDateTime& moment)
{
    CString footer(tpl::kFooter);
    const CString time = moment.Format(tpl::kTimeFormat);
    CString creditLine;
    creditLine.Format(tpl::kCreditLineFormat, time);
    if (link.empty()) {
        footer.Replace(tpl::kLinkParagraph, "");
    } else {
        footer.Replace(tpl::kLink, link);
        footer.Replace(tpl::kLinkText, linkText);
    }
    // Follows the link fills, so a time placeholder inside `link` or `linkText` receives the
    // credit line too.
    footer.Replace(tpl::kTime, creditLine);
    return footer;
}

}  // namespace page_parts
