// CFileDialog: the common Open and Save As dialog, over the system's own.
#pragma once

#include "CString.h"
#include "WindowsTypes.h"

class CWnd;

/// The common file dialog. In save mode (the first argument FALSE) the user picks a name to save
/// under:
///
///     CFileDialog save(FALSE, "html", "TestTableFile", OFN_OVERWRITEPROMPT | OFN_CREATEPROMPT,
///                      "HTML Files (*.html)|*.html|", this);
///     save.m_ofn.lpstrTitle = "Save HTML file as...";
///     if (save.DoModal() == IDOK)
///         Write(save.GetFileName());  // the current directory is now the chosen folder
///
/// All texts are UTF-8; the dialog is the system's wide one (`GetSaveFileNameW`,
/// `GetOpenFileNameW`), so that any file name can be chosen, also past `MAX_PATH`.
/// The filter lists pairs of a name and its patterns (separated by ";"), with "|" after each part.
/// A typed name without an extension gets the default extension after a dot. `OFN_OVERWRITEPROMPT`
/// asks before replacing a file that exists, `OFN_CREATEPROMPT` before creating one that does not;
/// the system's dialog asks both, and a "No" keeps it open. Unless `OFN_NOCHANGEDIR` is given, OK
/// leaves the current directory at the chosen folder; when it cannot be made the current one,
/// the user is told and `DoModal` gives `IDCANCEL`.
class CFileDialog {
public:
    /// Remembers the settings; shows nothing. `parent` owns the dialog when it runs.
    explicit CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr, const char* fileName = nullptr,
        DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr, CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    /// Runs the dialog modally: `IDOK` when the user chose a file, `IDCANCEL` otherwise (also when
    /// the dialog failed, or the chosen folder could not be made the current one, which the user
    /// is told).
    virtual INT_PTR DoModal();
    /// The chosen file with its folder.
    [[nodiscard]] CString GetPathName() const { return m_strPathName; }
    /// The chosen file's name with extension, without its folder.
    [[nodiscard]] CString GetFileName() const;

    /// The settings that `DoModal` shows: of these it takes `Flags` (from the constructor) and
    /// `lpstrTitle` (UTF-8, null for the default title).
    OPENFILENAMEA m_ofn{};

private:
    bool m_openFileDialog;
    CString m_strDefaultExtension;
    CString m_strFileName;
    CString m_strFilter;
    CWnd* m_pParentWnd;
    CString m_strPathName;
};
