/*
 * Forwards the command's requests to the dialog and the desktop services, which are looked up anew
 * on each call. The optional cursor object is the only state.
 */
#include "DialogPageHost.h"

#include "CButton.h"
#include "DemoServices.h"

DialogPageHost::DialogPageHost(CWnd& dialog, CButton& scrollText)
    : m_dialog(dialog)
    , m_scrollText(scrollText)
{ }

SaveAsAnswer DialogPageHost::RunSaveAs(const SaveAsRequest& request)
{
    SaveAsAnswer answer = TheDemoServices().runSaveAs(request, m_dialog);
    if (answer.confirmed)
        m_busy.emplace();
    return answer;
}

bool DialogPageHost::IsScrollTextChecked()
{
    // An indeterminate check box counts as ticked too.
    return m_scrollText.GetCheck() != BST_UNCHECKED;
}

std::error_code DialogPageHost::OpenInShell(const CString& fileName)
{
    // Destroying the cursor object ends the busy state before control goes to the desktop.
    m_busy.reset();
    return TheDemoServices().openInShell(fileName.View());
}

void DialogPageHost::ShowMessage(const CString& text)
{
    m_busy.reset();
    m_dialog.MessageBox(text.View(), {}, MB_ICONEXCLAMATION);
}
