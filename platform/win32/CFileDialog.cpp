#include "CFileDialog.h"

#include "CWinApp.h"
#include "CWnd.h"
#include "UiText.h"
#include "WindowMessages.h"

#include <string>

namespace {

// Room for the longest path the system takes, so that a long one is never cut.
constexpr std::size_t kPathRoom = 32768;

// "Name|*.a;*.b|" as the dialog takes it: every "|" a terminating zero, and one more at the end.
std::wstring FilterPairs(std::string_view filter)
{
    std::wstring pairs = UiText(filter);
    for (wchar_t& c : pairs) {
        if (c == L'|')
            c = L'\0';
    }
    pairs.push_back(L'\0');
    pairs.push_back(L'\0');
    return pairs;
}

HWND OwnerWindow(CWnd* parent)
{
    const CWnd* owner = parent && parent->GetSafeHwnd() ? parent : AfxGetMainWnd();
    return owner && owner->GetSafeHwnd() ? GetAncestor(owner->GetSafeHwnd(), GA_ROOT) : nullptr;
}

// The folder part of `path`, without the last separator; a drive's root keeps it ("C:\").
std::wstring FolderOf(const std::wstring& path, std::size_t fileOffset)
{
    std::wstring folder = path.substr(0, fileOffset);
    if (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/') && folder[folder.size() - 2] != L':')
        folder.pop_back();
    return folder;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
    const char* filter, CWnd* parent)
    : m_openFileDialog(openFileDialog != FALSE)
    , m_strDefaultExtension(defaultExtension)
    , m_strFileName(fileName)
    , m_strFilter(filter)
    , m_pParentWnd(parent)
{
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal()
{
    const std::wstring title = m_ofn.lpstrTitle ? UiText(m_ofn.lpstrTitle) : std::wstring();
    const std::wstring filter = FilterPairs(m_strFilter.View());
    const std::wstring extension = UiText(m_strDefaultExtension.View());
    std::wstring file = UiText(m_strFileName.View());
    file.resize(kPathRoom, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = OwnerWindow(m_pParentWnd);
    dialog.lpstrFilter = m_strFilter.IsEmpty() ? nullptr : filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = title.empty() ? nullptr : title.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags = m_ofn.Flags;
    const BOOL chosen = m_openFileDialog ? GetOpenFileNameW(&dialog) : GetSaveFileNameW(&dialog);
    if (!chosen)
        return IDCANCEL;

    const std::wstring path(file.c_str());
    m_strPathName = CString(NarrowText(path));
    if ((m_ofn.Flags & OFN_NOCHANGEDIR) == 0) {
        // The dialog may or may not have moved the current directory; the caller relies on it.
        const std::wstring folder = FolderOf(path, dialog.nFileOffset);
        if (!SetCurrentDirectoryW(folder.c_str())) {
            const std::wstring message = L"The folder \"" + folder
                + L"\" cannot be made the current one, so nothing is saved there. Choose another folder.";
            MessageBoxW(dialog.hwndOwner, message.c_str(), title.empty() ? nullptr : title.c_str(), MB_ICONEXCLAMATION);
            return IDCANCEL;
        }
    }
    return IDOK;
}

CString CFileDialog::GetFileName() const
{
    const std::string_view path = m_strPathName.View();
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string_view::npos ? CString(path) : CString(path.substr(separator + 1));
}
