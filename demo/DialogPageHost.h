// The main dialog as the create-page command's host.
#pragma once

#include "CWaitCursor.h"
#include "CreatePageCommand.h"

#include <optional>

class CButton;
class CWnd;

/// Plugs the main dialog into the command: the check box, the dialog as owner of the Save As
/// dialog and of every message, and the desktop services of `TheDemoServices`. From a confirmed
/// Save As until the page is written (or a message is due) the busy cursor shows.
class DialogPageHost final : public CreatePageHost {
public:
    /// A host for `dialog` with its banner check box `scrollText`.
    DialogPageHost(CWnd& dialog, CButton& scrollText);

    /// Runs the Save As dialog; on OK the busy cursor comes on.
    SaveAsAnswer RunSaveAs(const SaveAsRequest& request) override;
    /// Whether the check box is ticked.
    bool IsScrollTextChecked() override;
    /// Hands the written page to the desktop, after the busy cursor went.
    std::error_code OpenInShell(const CString& fileName) override;
    /// A message box owned by the dialog, after the busy cursor went.
    void ShowMessage(const CString& text) override;

private:
    CWnd& m_dialog;
    CButton& m_scrollText;
    std::optional<CWaitCursor> m_busy;
};
