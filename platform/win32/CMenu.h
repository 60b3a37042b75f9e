// CMenu: a menu of commands, over the platform's menu handle.
#pragma once

#include "CString.h"
#include "WindowsTypes.h"

#include <string_view>

/// A menu: items with a text and a command id, and separators (`MF_STRING`, `MF_SEPARATOR`,
/// `MF_BYPOSITION`, `MF_BYCOMMAND` are the platform's). The object wraps a menu that something
/// else owns (`Attach`), such as a window menu; choosing an item is the owner's business.
class CMenu {
public:
    CMenu() = default;
    /// Wraps `menu`.
    explicit CMenu(HMENU menu);
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    /// Makes the object stand for `menu`; FALSE when `menu` is null.
    BOOL Attach(HMENU menu);
    /// The menu, or null.
    [[nodiscard]] HMENU GetSafeHmenu() const { return m_hMenu; }

    /// Appends an item: `MF_SEPARATOR` (id and text unused) or `MF_STRING` with the command
    /// `id` and `text` (UTF-8), where "&" marks the mnemonic and a tab the start of the shortcut's name.
    BOOL AppendMenu(UINT flags, UINT id = 0, std::string_view text = {});
    /// The number of items, separators included; -1 without a menu.
    [[nodiscard]] int GetMenuItemCount() const;
    /// The command id of the item at `position`: 0 for a separator, -1 (as UINT) when there is none.
    [[nodiscard]] UINT GetMenuItemID(int position) const;
    /// The text of an item, named by position (`MF_BYPOSITION`) or by command id; empty when none.
    [[nodiscard]] CString GetMenuString(UINT item, UINT flags) const;
    /// The state bits of the item named as in `GetMenuString` (`MF_SEPARATOR` for a separator);
    /// -1 (as UINT) when there is none.
    [[nodiscard]] UINT GetMenuState(UINT item, UINT flags) const;

private:
    HMENU m_hMenu = nullptr;
};
