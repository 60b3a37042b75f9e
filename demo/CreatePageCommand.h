// The demo's create-page command, without a window: field texts in, a page file out.
#pragma once

#include "COleDateTime.h"
#include "CString.h"
#include "DemoPage.h"

#include <cstdint>
#include <system_error>

class Quorvel;

/// What the command asks the Save As dialog for.
struct SaveAsRequest {
    CString title;             ///< "Save HTML file as..."
    CString defaultName;       ///< "TestTableFile"
    CString defaultExtension;  ///< "html", appended after a dot to a typed name without one
    CString filter;            ///< "HTML Files (*.html)|*.html|"
    std::uint32_t flags = 0;   ///< 0x00A82002: ask before replacing and before creating a file
};

/// What the Save As dialog answered.
struct SaveAsAnswer {
    bool confirmed = false;  ///< false when cancelled or when the dialog failed
    CString fileName;        ///< the chosen name with extension, without folder
};

/// The window around the command: the dialog's controls, the Save As dialog, the shell and the
/// user. The dialog, the command-line tool and the tests each supply their own.
/// What a write of the page left: why it failed (empty when it did not), and whether the new page
/// is in place all the same, as when only the flush of its folder failed.
struct PageWrite {
    std::error_code error;
    bool inPlace = false;
};

class CreatePageHost {
public:
    virtual ~CreatePageHost() = default;

    /// Runs the Save As dialog modally. On OK the current directory is left at the chosen folder,
    /// since the bare file name is resolved against it.
    virtual SaveAsAnswer RunSaveAs(const SaveAsRequest& request) = 0;
    /// Whether "Insert Scrolltext" is ticked; read only after the Save As dialog closed with OK.
    virtual bool IsScrollTextChecked() = 0;
    /// Hands `fileName` to the desktop with the verb "open"; empty when that was started.
    virtual std::error_code OpenInShell(const CString& fileName) = 0;
    /// Tells the user something that went wrong; the main dialog owns the message.
    virtual void ShowMessage(const CString& text) = 0;

    /// Writes the finished rows of `page` to `fileName` (the footer is appended by the write).
    virtual PageWrite WritePage(Quorvel& page, const CString& fileName);
    /// The moment the page is stamped with.
    virtual COleDateTime Now() { return COleDateTime::GetCurrentTime(); }
    /// Bytes of memory the machine can give the page now: MemAvailable from /proc/meminfo, or
    /// the largest value when that cannot be read, so that no page is refused for it.
    virtual std::uint64_t AvailableMemory();
};

/// How a run of the command ended.
enum class CreatePageOutcome {
    EmptyField,   ///< a field was empty: nothing shown, nothing written
    Cancelled,    ///< the Save As dialog was cancelled or failed: nothing written
    TooLarge,     ///< the page would not fit in memory: the user was told, nothing written
    WriteFailed,  ///< the page could not be written: the user was told, the shell not asked
    OpenFailed,   ///< written, but the shell could not hand it to a program: the user was told
    Opened,       ///< written and handed to the shell
};

/// Runs the command for the column and row texts of the dialog's fields: settles the counts,
/// asks for the file, builds the demo page, writes it and hands it to the shell. A page larger
/// than the available memory, a failed write and a failed open are told through
/// `CreatePageHost::ShowMessage`; an empty field and a cancelled Save As dialog end quietly.
CreatePageOutcome RunCreatePage(const CString& columnText, const CString& rowText, CreatePageHost& host);

/// The exact size in bytes of the demo page for these settled counts (columns 1 to 5, rows >= 1).
std::uint64_t DemoPageSize(int columns, int rows, bool banner);
