/*
 * Builds and queries menus held as a QMenu. `AppendMenu` stores the command id as a property on
 * the QAction, and the queries read it back from there. They find their item through one lookup,
 * by position or by command.
 */
#include "CMenu.h"

#include <QAction>
#include <QMenu>

namespace {

constexpr const char* kCommandProperty = "quorvelCommand";

// Positions count from 0 and include separators. By command, the first match in this menu wins;
// submenus are not searched. Separators are skipped there, since their unset property reads as 0
// and would match command 0.
QAction* FindItem(const QMenu* menu, UINT item, UINT flags)
{
    if (!menu)
        return nullptr;
    const QList<QAction*> actions = menu->actions();
    if (flags & MF_BYPOSITION)
        return item < static_cast<UINT>(actions.size()) ? actions[static_cast<qsizetype>(item)] : nullptr;
    for (QAction* action : actions) {
        if (!action->isSeparator() && action->property(kCommandProperty).toUInt() == item)
            return action;
    }
    return nullptr;
}

}  // namespace

CMenu::CMenu(HMENU menu)
    : m_hMenu(menu)
{ }

BOOL CMenu::Attach(HMENU menu)
{
    m_hMenu = menu;
    return menu ? TRUE : FALSE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT id, std::string_view text)
{
    if (!m_hMenu)
        return FALSE;
    if (flags & MF_SEPARATOR) {
        m_hMenu->addSeparator();
        return TRUE;
    }
    QAction* action = m_hMenu->addAction(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    action->setProperty(kCommandProperty, id);
    return TRUE;
}

int CMenu::GetMenuItemCount() const
{
    return m_hMenu ? static_cast<int>(m_hMenu->actions().size()) : -1;
}

UINT CMenu::GetMenuItemID(int position) const
{
    // A negative position is caught before the cast to unsigned.
    const QAction* action = position < 0 ? nullptr : FindItem(m_hMenu, static_cast<UINT>(position), MF_BYPOSITION);
    if (!action)
        return static_cast<UINT>(-1);
    // A separator gives 0, while a position without an item gives -1 as a UINT, the largest value.
    return action->isSeparator() ? 0 : action->property(kCommandProperty).toUInt();
}

CString CMenu::GetMenuString(UINT item, UINT flags) const
{
    const QAction* action = FindItem(m_hMenu, item, flags);
    return action ? CString(action->text().toStdString()) : CString();
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    const QAction* action = FindItem(m_hMenu, item, flags);
    if (!action)
        return static_cast<UINT>(-1);
    return action->isSeparator() ? MF_SEPARATOR : MF_STRING;
}

// Gives 0 for null, for a separator and for an action that never got a command id.
UINT MenuItemCommand(const QAction* item)
{
    return item && !item->isSeparator() ? item->property(kCommandProperty).toUInt() : 0;
}
