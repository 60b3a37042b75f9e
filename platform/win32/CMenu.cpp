/*
 * Passes menu calls to the platform through a handle that it neither creates nor destroys,
 * converting item texts on the way. Without a handle, a call gives its failure value and the
 * platform is not asked.
 */
#include "CMenu.h"

#include "UiText.h"

#include <algorithm>

CMenu::CMenu(HMENU menu)
    : m_hMenu(menu)
{ }

BOOL CMenu::Attach(HMENU menu)
{
    // A null menu leaves the earlier handle in place.
    if (!menu)
        return FALSE;
    m_hMenu = menu;
    return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT id, std::string_view text)
{
    if (!m_hMenu)
        return FALSE;
    if ((flags & MF_SEPARATOR) != 0)
        return AppendMenuW(m_hMenu, flags, 0, nullptr);
    return AppendMenuW(m_hMenu, flags, id, UiText(text).c_str());
}

int CMenu::GetMenuItemCount() const
{
    return m_hMenu ? ::GetMenuItemCount(m_hMenu) : -1;
}

UINT CMenu::GetMenuItemID(int position) const
{
    return m_hMenu ? ::GetMenuItemID(m_hMenu, position) : static_cast<UINT>(-1);
}

CString CMenu::GetMenuString(UINT item, UINT flags) const
{
    if (!m_hMenu)
        return {};
    const int length = GetMenuStringW(m_hMenu, item, nullptr, 0, flags);
    if (length <= 0)
        return {};
    // The reported length leaves out the terminating zero, so a text of 4 characters needs room
    // for 5; the resize below drops the zero again.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetMenuStringW(m_hMenu, item, text.data(), length + 1, flags);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return CString(NarrowText(text));
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    return m_hMenu ? ::GetMenuState(m_hMenu, item, flags) : static_cast<UINT>(-1);
}
