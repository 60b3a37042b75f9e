/*
 * Finds handlers by walking the message maps from the object's own class to the root, so a derived
 * class's entry wins over its base's.
 */
#include "CCmdTarget.h"

const MessageMap* CCmdTarget::GetThisMessageMap()
{
    static constexpr MessageMap map{nullptr, {}};
    return &map;
}

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry& entry : map->entries) {
            if (entry.message != message)
                continue;
            // Ids compare in 16 bits, as the entry makers store them: IDC_STATIC (-1) matches as
            // 0xFFFF.
            if (message != WM_COMMAND || (entry.code == code && entry.id == (id & 0xFFFFu)))
                return &entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, UINT code)
{
    const MessageMapEntry* entry = FindMessageEntry(WM_COMMAND, code, id);
    if (!entry)
        return FALSE;
    entry->handler(*this, MAKEWPARAM(id, code), 0);
    return TRUE;
}
