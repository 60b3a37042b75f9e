#include "CWaitCursor.h"

#include "WindowsTypes.h"

#include <vector>

namespace {

// The cursors that busy cursors replaced, innermost last; the user interface has one thread.
std::vector<HCURSOR>& ReplacedCursors()
{
    static std::vector<HCURSOR> cursors;
    return cursors;
}

}  // namespace

CWaitCursor::CWaitCursor()
{
    ReplacedCursors().push_back(SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT))));
}

CWaitCursor::~CWaitCursor()
{
    std::vector<HCURSOR>& cursors = ReplacedCursors();
    if (cursors.empty())
        return;
    SetCursor(cursors.back());
    cursors.pop_back();
}
