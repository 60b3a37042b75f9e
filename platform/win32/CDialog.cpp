#include "CDialog.h"

#include "CWinApp.h"
#include "WindowMessages.h"

#include <cstdint>
#include <cstring>

namespace {

// The template resource of dialog `id`, or null.
const std::uint8_t* FindTemplate(UINT id)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));  // RT_DIALOG
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    return loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
}

// Whether the template gives the dialog a place of its own: a position other than (0, 0), or
// the dialog manager's centring.
bool TemplatePlacesDialog(const std::uint8_t* dialog)
{
    std::uint16_t version = 0;
    std::uint16_t signature = 0;
    std::memcpy(&version, dialog, 2);
    std::memcpy(&signature, dialog + 2, 2);
    const bool extended = version == 1 && signature == 0xFFFF;
    // Standard: style, extended style, count, x, y; extended: version, signature, help id,
    // extended style, style, count, x, y.
    DWORD style = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::memcpy(&style, dialog + (extended ? 12 : 0), 4);
    std::memcpy(&x, dialog + (extended ? 18 : 10), 2);
    std::memcpy(&y, dialog + (extended ? 20 : 12), 2);
    return x != 0 || y != 0 || (style & DS_CENTER) != 0;
}

}  // namespace

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDTemplate(templateId)
    , m_pParentWnd(parent)
{ }

CDialog::~CDialog()
{
    if (HWND window = GetSafeHwnd())
        DestroyWindow(window);
}

const MessageMap* CDialog::GetThisMessageMap()
{
    static constexpr MessageMapEntry entries[] = {
        OnMessage<WM_INITDIALOG, &CDialog::HandleInitDialog>(),
        OnCommandId<IDOK, &CDialog::OnOK>(),
        OnCommandId<IDCANCEL, &CDialog::OnCancel>(),
    };
    static constexpr MessageMap map{&CWnd::GetThisMessageMap, entries};
    return &map;
}

HWND CDialog::FindOwnerWindow() const
{
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd())
        return GetAncestor(m_pParentWnd->GetSafeHwnd(), GA_ROOT);
    // Without a parent the application's main window owns the dialog, as long as it has one.
    const CWinApp* app = AfxGetApp();
    const CWnd* main = app ? app->m_pMainWnd : nullptr;
    return main && main != this && main->GetSafeHwnd() ? GetAncestor(main->GetSafeHwnd(), GA_ROOT) : nullptr;
}

INT_PTR CALLBACK CDialog::DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Once the window is subclassed, its messages reach the object first, and whatever comes here
    // is the default processing that the object asked for: the dialog manager's own.
    // The object gets WM_INITDIALOG without the pointer, so that its default comes back here as no-op.
    if (message != WM_INITDIALOG || lParam == 0)
        return FALSE;
    auto* dialog = reinterpret_cast<CDialog*>(lParam);
    if (!dialog->SubclassWindow(window)) {
        ::EndDialog(window, -1);
        return FALSE;
    }
    const LRESULT focus = dialog->WindowProc(WM_INITDIALOG, wParam, 0);
    const std::uint8_t* resource = FindTemplate(dialog->m_nIDTemplate);
    if (resource && !TemplatePlacesDialog(resource))
        dialog->CenterWindow();
    return focus;
}

INT_PTR CDialog::DoModal()
{
    if (GetSafeHwnd() || !FindTemplate(m_nIDTemplate))
        return -1;
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nIDTemplate), FindOwnerWindow(),
        &CDialog::DialogProcedure, reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(int result)
{
    if (HWND window = GetSafeHwnd())
        ::EndDialog(window, result);
}
