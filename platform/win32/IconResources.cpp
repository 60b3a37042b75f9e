#include "IconResources.h"

#include <map>

namespace {

// The group number of every icon given out, so that its small image can be found again.
std::map<HICON, UINT>& LoadedGroups()
{
    static std::map<HICON, UINT> groups;
    return groups;
}

HICON LoadShared(UINT id, int size)
{
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_SHARED));
}

}  // namespace

HICON AfxLoadIcon(UINT id)
{
    if (id > 0xFFFFu)
        return nullptr;
    HICON icon = LoadShared(id, GetSystemMetrics(SM_CXICON));
    if (icon)
        LoadedGroups()[icon] = id;
    return icon;
}

HICON SmallIconOf(HICON icon)
{
    const auto found = LoadedGroups().find(icon);
    if (found == LoadedGroups().end())
        return icon;
    HICON small = LoadShared(found->second, GetSystemMetrics(SM_CXSMICON));
    return small ? small : icon;
}
