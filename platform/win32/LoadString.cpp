// CString::LoadString lives with the resources it reads, so that the library needs none.
#include "CString.h"
#include "UiText.h"
#include "WindowsTypes.h"

int CString::LoadString(unsigned id)
{
    // With no buffer, the string table hands out a pointer to the resource's own text, which is
    // not terminated and may hold any length.
    const wchar_t* text = nullptr;
    const int length = id <= 0xFFFFu
        ? LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(static_cast<void*>(&text)), 0)
        : 0;
    if (length <= 0 || !text) {
        *this = std::string_view();
        return 0;
    }
    *this = CString(NarrowText(std::wstring_view(text, static_cast<std::size_t>(length))));
    return 1;
}
