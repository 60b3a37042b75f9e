// CCmdTarget: the base of everything that takes messages or commands through a message map.
#pragma once

#include "MessageMap.h"

/// An object with a message map. Windows and the application object derive from it.
class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    /// The first entry for `message` in this object's map or the maps it is chained to, or null.
    /// For `WM_COMMAND`, `code` and `id` must match too.
    [[nodiscard]] const MessageMapEntry* FindMessageEntry(UINT message, UINT code = 0, UINT id = 0) const;
    /// Runs the handler of command `id` with notification `code`; FALSE when no entry takes it.
    virtual BOOL OnCmdMsg(UINT id, UINT code);

    /// The root table, with no entries.
    static const MessageMap* GetThisMessageMap();

protected:
    /// The table of the object's own class.
    [[nodiscard]] virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
};
