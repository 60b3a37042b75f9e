// CFileDialog: the common Open and Save As dialog, over Qt's file dialog.
#pragma once

#include "CString.h"
#include "WindowsTypes.h"

class CWnd;

inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;  ///< ask before replacing a file that exists
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;     ///< no read-only check box
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;      ///< leave the current directory where it was
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;    ///< only folders that exist
inline constexpr DWORD OFN_CREATEPROMPT = 0x00002000;     ///< ask before creating a file that does not exist
inline constexpr DWORD OFN_EXPLORER = 0x00080000;         ///< the Explorer-style dialog (Qt has one style)
inline constexpr DWORD OFN_LONGNAMES = 0x00200000;        ///< long file names (always so here)
inline constexpr DWORD OFN_ENABLESIZING = 0x00800000;     ///< the user can resize the dialog

/// What the dialog shows, set between construction and `DoModal`.
struct OPENFILENAME {
    DWORD Flags = 0;                   ///< `OFN_*`
    const char* lpstrTitle = nullptr;  ///< the title; null for the default one
};

/// The common file dialog. In save mode (the first argument FALSE) the user picks a name to save
/// under:
///
///     CFileDialog save(FALSE, "html", "TestTableFile", OFN_OVERWRITEPROMPT | OFN_CREATEPROMPT,
///                      "HTML Files (*.html)|*.html|", this);
///     save.m_ofn.lpstrTitle = "Save HTML file as...";
///     if (save.DoModal() == IDOK)
///         Write(save.GetFileName());  // the current directory is now the chosen folder
///
/// The filter lists pairs of a name and its patterns (separated by ";"), with "|" after each part.
/// A typed name without an extension gets the default extension after a dot. `OFN_OVERWRITEPROMPT`
/// asks before replacing a file that exists, `OFN_CREATEPROMPT` before creating one that does not;
/// a "No" keeps the dialog open. A name in a folder that does not exist is refused with a message,
/// and the dialog stays open. Unless `OFN_NOCHANGEDIR` is given, OK leaves the current directory
/// at the chosen folder; when it cannot be made the current one, the user is told and `DoModal`
/// gives `IDCANCEL`.
class CFileDialog {
public:
    /// Remembers the settings; shows nothing. `parent` owns the dialog when it runs.
    explicit CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr, const char* fileName = nullptr,
        DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr, CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    /// Runs the dialog modally: `IDOK` when the user chose a file, `IDCANCEL` otherwise (also when
    /// the chosen folder could not be made the current one, which the user is told).
    virtual INT_PTR DoModal();
    /// The chosen file with its folder.
    [[nodiscard]] CString GetPathName() const { return m_strPathName; }
    /// The chosen file's name with extension, without its folder.
    [[nodiscard]] CString GetFileName() const;

    /// The settings that `DoModal` shows; `Flags` comes from the constructor.
    OPENFILENAME m_ofn;

private:
    bool m_openFileDialog;
    CString m_strDefaultExtension;
    CString m_strFileName;
    CString m_strFilter;
    CWnd* m_pParentWnd;
    CString m_strPathName;
};
