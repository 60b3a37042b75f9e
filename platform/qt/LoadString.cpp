// CString::LoadString lives with the resources it reads, so that the Qt-free library needs none.
#include "CString.h"
#include "ResourceModule.h"

int CString::LoadString(unsigned id)
{
    const StringResource* found = id <= 0x7FFFFFFFu ? FindStringResource(static_cast<int>(id)) : nullptr;
    *this = found ? found->text : std::string_view();
    return found ? 1 : 0;
}
