// CMenu: a menu of commands, over a Qt menu.
#pragma once

#include "CString.h"
#include "WindowsTypes.h"

#include <QMenu>
#include <QPointer>

#include <string_view>

inline constexpr UINT MF_STRING = 0x0000;      ///< an item with a text
inline constexpr UINT MF_SEPARATOR = 0x0800;   ///< a dividing line
inline constexpr UINT MF_BYPOSITION = 0x0400;  ///< the item is named by its position
inline constexpr UINT MF_BYCOMMAND = 0x0000;   ///< the item is named by its command id

/// A menu: items with a text and a command id, and separators. The object wraps a Qt menu that
/// something else owns (`Attach`); choosing an item is the owner's business.
class CMenu {
public:
    CMenu() = default;
    /// Wraps `menu`.
    explicit CMenu(HMENU menu);
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    /// Makes the object stand for `menu`; FALSE when `menu` is null.
    BOOL Attach(HMENU menu);
    /// The Qt menu, or null.
    [[nodiscard]] HMENU GetSafeHmenu() const { return m_hMenu.data(); }

    /// Appends an item: `MF_SEPARATOR` (id and text unused) or `MF_STRING` with the command
    /// `id` and `text`, where "&" marks the mnemonic and a tab the start of the shortcut's name.
    BOOL AppendMenu(UINT flags, UINT id = 0, std::string_view text = {});
    /// The number of items, separators included; -1 without a menu.
    [[nodiscard]] int GetMenuItemCount() const;
    /// The command id of the item at `position`: 0 for a separator, -1 (as UINT) when there is none.
    [[nodiscard]] UINT GetMenuItemID(int position) const;
    /// The text of an item, named by position (`MF_BYPOSITION`) or by command id; empty when none.
    [[nodiscard]] CString GetMenuString(UINT item, UINT flags) const;
    /// `MF_SEPARATOR` or `MF_STRING` for the item named as in `GetMenuString`; -1 (as UINT) when none.
    [[nodiscard]] UINT GetMenuState(UINT item, UINT flags) const;

private:
    QPointer<QMenu> m_hMenu;
};

class QAction;
/// The command id of an item made by `AppendMenu`; 0 for a separator or another action.
[[nodiscard]] UINT MenuItemCommand(const QAction* item);
