#include "CFileDialog.h"

#include "CWnd.h"
#include "WindowMessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "Name|*.a;*.b|Other|*.c|" as Qt's "Name (*.a *.b)" entries. Qt reads the patterns from the
// parentheses, so a name that does not already end with them gets them appended.
QStringList NameFilters(std::string_view filter)
{
    QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& name = parts[i];
        if (name.isEmpty())
            break;
        const QString patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        const QString suffix = QStringLiteral("(%1)").arg(patterns);
        filters.append(name.endsWith(suffix) ? name : QStringLiteral("%1 %2").arg(name, suffix));
    }
    return filters;
}

// Qt's save dialog with the platform's two questions before it accepts a name.
class SaveFileDialog : public QFileDialog {
public:
    SaveFileDialog(QWidget* parent, DWORD flags)
        : QFileDialog(parent)
        , m_flags(flags)
    { }

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.isEmpty())
            return QFileDialog::accept();
        const QFileInfo chosen(files.first());
        // Qt would take a name in a folder that is not there; the write would then fail, or go
        // wherever the current folder happens to be.
        if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
            QMessageBox::warning(this, windowTitle(),
                tr("%1\nThis folder does not exist.\nCheck the folder's name and try again.")
                    .arg(QDir::toNativeSeparators(chosen.absolutePath())));
            return;
        }
        if (!chosen.isDir()) {
            if (chosen.exists() && (m_flags & OFN_OVERWRITEPROMPT)
                && !Confirm(
                    tr("%1 already exists.\nDo you want to replace it?").arg(chosen.fileName()), QMessageBox::No))
                return;
            if (!chosen.exists() && (m_flags & OFN_CREATEPROMPT)
                && !Confirm(tr("%1\nThis file does not exist.\nDo you want to create it?").arg(chosen.fileName()),
                    QMessageBox::Yes))
                return;
        }
        QFileDialog::accept();
    }

private:
    // Enter gives `enterAnswers`: "No" where the answer could lose a file, "Yes" where it cannot.
    bool Confirm(const QString& question, QMessageBox::StandardButton enterAnswers)
    {
        return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, enterAnswers)
            == QMessageBox::Yes;
    }

    DWORD m_flags;
};

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
    const char* filter, CWnd* parent)
    : m_openFileDialog(openFileDialog != FALSE)
    , m_strDefaultExtension(defaultExtension)
    , m_strFileName(fileName)
    , m_strFilter(filter)
    , m_pParentWnd(parent)
{
    m_ofn.Flags = flags;
}

INT_PTR CFileDialog::DoModal()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return IDCANCEL;
    QWidget* owner = m_pParentWnd && m_pParentWnd->GetSafeHwnd() ? m_pParentWnd->GetSafeHwnd()->window() : nullptr;
    SaveFileDialog dialog(owner, m_openFileDialog ? 0 : m_ofn.Flags);
    // Qt's own dialog, so that it behaves the same on every desktop and the questions are ours.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(m_openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_openFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDirectory(QDir::current());
    if (m_ofn.lpstrTitle)
        dialog.setWindowTitle(QString::fromUtf8(m_ofn.lpstrTitle));
    if (const QStringList filters = NameFilters(m_strFilter); !filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(ToQString(m_strDefaultExtension));
    if (!m_strFileName.IsEmpty())
        dialog.selectFile(ToQString(m_strFileName));

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return IDCANCEL;
    const QFileInfo chosen(dialog.selectedFiles().first());
    // The caller goes on with the bare name, so a folder that cannot be made the current one
    // would have the file land in another; the choice is then not taken.
    if (!(m_ofn.Flags & OFN_NOCHANGEDIR) && ::chdir(QFile::encodeName(chosen.absolutePath()).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        const char* text = m_openFileDialog ? "%1\nThis folder cannot be used: %2."
                                            : "%1\nThis folder cannot be used: %2.\nNothing was saved.";
        QMessageBox::warning(owner, dialog.windowTitle(),
            QCoreApplication::translate("CFileDialog", text)
                .arg(QDir::toNativeSeparators(chosen.absolutePath()), reason));
        return IDCANCEL;
    }
    m_strPathName = CString(chosen.absoluteFilePath().toStdString());
    return IDOK;
}

CString CFileDialog::GetFileName() const
{
    return QFileInfo(ToQString(m_strPathName)).fileName().toStdString();
}
