// The Save As dialog over Qt's file dialog, headless: what it shows, the default extension, the
// two confirmations, the name it gives and the current directory it leaves.
#include "CFileDialog.h"
#include "CWnd.h"
#include "GuiTest.h"
#include "PageFixture.h"
#include "SaveAsDialog.h"
#include "WindowMessages.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

// OFN_NOCHANGEDIR (0x8) is not among these bits, so a confirmed choice is expected to move the
// current directory to the chosen folder.
constexpr DWORD kDemoFlags = 0x00A82002;  // both confirmations, Explorer style, long names, sizing

// Gives each test a shown owner window and puts back the process-wide current directory, which a
// confirmed dialog changes. The helpers below run as queued steps, while the dialog call under
// test is still waiting for an answer.
class FileDialogTest : public GuiTest {
protected:
    void SetUp() override
    {
        // Recorded before a test can move the current directory. Tests compare with it to show
        // that a refused or cancelled choice left the directory alone.
        m_startFolder = fs::current_path();
        m_ownerWindow = std::make_unique<QWidget>();
        m_ownerWindow->setWindowTitle(QStringLiteral("Owner"));
        m_ownerWindow->show();
        m_owner.Attach(m_ownerWindow.get());
    }
    void TearDown() override
    {
        // The test's TempFolder has already been destroyed here, possibly with the current
        // directory still inside it, so the way back uses the saved path. After that the CWnd is
        // detached before its widget is destroyed, so that it does not refer to a dead window.
        fs::current_path(m_startFolder);
        m_owner.Detach();
        m_ownerWindow.reset();
        GuiTest::TearDown();
    }

    SaveAsRequest DemoRequest() const
    {
        SaveAsRequest request;
        request.title = "Save HTML file as...";
        request.defaultName = "TestTableFile";
        request.defaultExtension = "html";
        request.filter = "HTML Files (*.html)|*.html|";
        request.flags = kDemoFlags;
        return request;
    }

    // Types `name` into the open file dialog, in `folder`, and presses Enter.
    static void TypeAndAccept(const fs::path& folder, const QString& name)
    {
        // A failed ASSERT returns only from this helper, not from the test. The checks after the
        // dialog call then report what the missing input led to.
        auto* dialog = ActiveModal<QFileDialog>();
        ASSERT_NE(dialog, nullptr);
        // Set before the name is typed, because a relative name such as "missing/page" is resolved
        // against the directory the dialog shows.
        dialog->setDirectory(QString::fromStdString(folder.string()));
        // This is the object name Qt gives the line edit inside its own widget dialog. A native
        // platform dialog has no such child, so the lookup depends on Qt's dialog being the one in
        // use.
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(name);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Answers the question that is open with `button`; gives its text, or nothing without one.
    static std::optional<QString> Answer(QMessageBox::StandardButton button)
    {
        // `button` must be one of the box's standard buttons, since QMessageBox::button gives null
        // for one it does not have. The text is copied first because the click ends the box.
        auto* box = ActiveModal<QMessageBox>();
        if (!box)
            return std::nullopt;
        const QString text = box->text();
        box->button(button)->click();
        return text;
    }

    // Closes the message that is open as Escape does; gives its text, or nothing without one.
    static std::optional<QString> Dismiss()
    {
        // Used for plain messages, where there is no choice to make. As in Answer, the text is
        // taken before the box closes, and an empty result tells the test that no message came up.
        auto* box = ActiveModal<QMessageBox>();
        if (!box)
            return std::nullopt;
        const QString text = box->text();
        box->reject();
        return text;
    }

    // The widget belongs to the fixture. m_owner is only attached to it, so SetUp and TearDown
    // pair Attach with Detach around the widget's life.
    std::unique_ptr<QWidget> m_ownerWindow;
    CWnd m_owner;
    fs::path m_startFolder;
};

TEST_F(FileDialogTest, ShowsTheRequestOverItsOwner)
{
    TempFolder folder;
    fs::current_path(folder.Path());
    std::optional<SaveAsAnswer> answer;
    // The steps are queued before the dialog runs, because RunSaveAsDialog does not return until
    // one of them has closed it. They capture locals by reference, so those locals and the queue
    // stay in scope past that call.
    const StepQueue steps = QueueSteps({[&] {
        auto* dialog = ActiveModal<QFileDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save HTML file as..."));
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("HTML Files (*.html)")});
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("html"));
        EXPECT_EQ(dialog->parentWidget(), m_ownerWindow.get());
        // The temporary folder may be reached through a symbolic link, so it is made canonical
        // before being compared with the directory the dialog took from the process.
        EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), fs::canonical(folder.Path()));
        EXPECT_EQ(
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("TestTableFile"));
        dialog->reject();
    }});
    // The request is checked from inside the step; what remains here is the result of a cancel:
    // not confirmed, no name, and the directory as it was.
    answer = RunSaveAsDialog(DemoRequest(), m_owner);
    EXPECT_FALSE(answer->confirmed);
    EXPECT_TRUE(answer->fileName.IsEmpty());
    EXPECT_EQ(fs::current_path(), fs::canonical(folder.Path()));
}

TEST_F(FileDialogTest, TypedNameWithoutExtensionGetsTheDefaultOne)
{
    struct Case {
        const char* typed;
        const char* fileName;
    };
    // Any typed extension suppresses the default one: "page.htm" and "notes.txt" stay as they are,
    // while "two words" becomes "two words.html".
    const Case cases[] = {
        {"TestTableFile", "TestTableFile.html"},
        {"page", "page.html"},
        {"page.htm", "page.htm"},
        {"notes.txt", "notes.txt"},
        {"two words", "two words.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TempFolder folder;
        // The folder is new and empty in each round, so the create question is the one expected.
        // It must start with the completed name, which shows that the extension is added before
        // the dialog looks for the file: typing "page" asks about "page.html".
        std::optional<QString> question;
        const StepQueue steps = QueueSteps({
            [&] { TypeAndAccept(folder.Path(), QString::fromUtf8(c.typed)); },
            [&] { question = Answer(QMessageBox::Yes); },
        });
        const SaveAsAnswer answer = RunSaveAsDialog(DemoRequest(), m_owner);
        EXPECT_TRUE(answer.confirmed);
        EXPECT_EQ(answer.fileName, c.fileName);
        // The name is bare; the current directory says where it goes.
        EXPECT_EQ(fs::current_path(), fs::canonical(folder.Path()));
        ASSERT_TRUE(question.has_value());
        EXPECT_TRUE(question->startsWith(QString::fromUtf8(c.fileName))) << question->toStdString();
    }
}

TEST_F(FileDialogTest, AsksBeforeReplacingAndBeforeCreating)
{
    struct Case {
        const char* situation;
        bool exists;
        QMessageBox::StandardButton answer;
        bool confirmed;
        const char* question;
        // What Enter answers: replacing a file must be chosen, creating one is the usual way on.
        QMessageBox::StandardButton enterAnswers;
    };
    // Both situations are paired with both answers. The name typed is "page" throughout, so
    // finding the existing page.html also depends on the extension being added first.
    const Case cases[] = {
        {"existing file, replace", true, QMessageBox::Yes, true,
            "page.html already exists.\nDo you want to replace it?", QMessageBox::No},
        {"existing file, keep", true, QMessageBox::No, false, "page.html already exists.\nDo you want to replace it?",
            QMessageBox::No},
        {"new file, create", false, QMessageBox::Yes, true,
            "page.html\nThis file does not exist.\nDo you want to create it?", QMessageBox::Yes},
        {"new file, don't", false, QMessageBox::No, false,
            "page.html\nThis file does not exist.\nDo you want to create it?", QMessageBox::Yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        TempFolder folder;
        if (c.exists)
            WriteFile(folder / "page.html", "old");
        std::optional<QString> question;
        QMessageBox::StandardButton enterAnswers = QMessageBox::NoButton;
        bool stillOpen = false;
        const StepQueue steps = QueueSteps({
            [&] { TypeAndAccept(folder.Path(), QStringLiteral("page")); },
            [&] {
                // The default button is what Enter would press. It is read before Answer, since
                // answering closes the box.
                if (auto* box = ActiveModal<QMessageBox>())
                    enterAnswers = box->standardButton(box->defaultButton());
                question = Answer(c.answer);
            },
            [&] {
                // A "No" leaves the user in the dialog, to choose again or cancel.
                auto* dialog = ActiveModal<QFileDialog>();
                // After a Yes no file dialog should be found and stillOpen stays false. After a No
                // the dialog has to be rejected here, or the call below would not return.
                stillOpen = dialog != nullptr;
                if (dialog)
                    dialog->reject();
            },
        });
        const SaveAsAnswer answer = RunSaveAsDialog(DemoRequest(), m_owner);
        EXPECT_EQ(answer.confirmed, c.confirmed);
        EXPECT_EQ(stillOpen, !c.confirmed);
        // An absent question compares unequal to any string, so this also fails when no box was
        // shown.
        EXPECT_EQ(question, QString::fromUtf8(c.question));
        EXPECT_EQ(enterAnswers, c.enterAnswers);
        // The directory moves exactly when the choice is confirmed; a No followed by cancel leaves
        // it alone.
        EXPECT_EQ(fs::current_path() == fs::canonical(folder.Path()), c.confirmed);
        // Leaves the case's folder before that folder is destroyed, and lets the next case start
        // from the same place.
        fs::current_path(m_startFolder);
        if (c.exists) {
            EXPECT_EQ(ReadFile(folder / "page.html"), "old");  // the dialog itself writes nothing
        }
    }
}

TEST_F(FileDialogTest, NameInAFolderThatDoesNotExistIsRefusedAndTheDialogStaysOpen)
{
    struct Case {
        const char* situation;
        const char* typed;
        const char* folder;  // as the message names it
    };
    // The last case names a path that exists but is a regular file. "notes.txt/page" must get the
    // same answer as a missing folder, so testing for mere existence would not be enough.
    const Case cases[] = {
        {"missing folder", "missing/page", "missing"},
        {"missing folders", "missing/deeper/page.html", "missing/deeper"},
        {"a file for a folder", "notes.txt/page", "notes.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        TempFolder folder;
        WriteFile(folder / "notes.txt", "notes");
        std::optional<QString> message;
        bool stillOpen = false;
        const StepQueue steps = QueueSteps({
            [&] { TypeAndAccept(folder.Path(), QString::fromUtf8(c.typed)); },
            [&] { message = Dismiss(); },
            [&] {
                auto* dialog = ActiveModal<QFileDialog>();
                stillOpen = dialog != nullptr;
                if (dialog)
                    dialog->reject();
            },
        });
        const SaveAsAnswer answer = RunSaveAsDialog(DemoRequest(), m_owner);
        EXPECT_FALSE(answer.confirmed);
        EXPECT_TRUE(stillOpen);
        // The message names the whole folder part, not just its first missing piece:
        // "missing/deeper/page.html" is reported as the temporary folder followed by
        // "missing/deeper".
        EXPECT_EQ(message,
            QStringLiteral("%1\nThis folder does not exist.\nCheck the folder's name and try again.")
                .arg(QString::fromStdString((folder.Path() / c.folder).string())));
        EXPECT_EQ(fs::current_path(), m_startFolder);
        // The refusal must not create the folder either: notes.txt is still the single entry.
        EXPECT_EQ(fs::directory_iterator(folder.Path())->path().filename(), "notes.txt");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
    }
}

// The folder goes while the user answers the create question: the choice cannot stand, since the
// bare name would then be written wherever the current directory is.
TEST_F(FileDialogTest, FolderThatCannotBeMadeCurrentIsReportedAndNothingIsChosen)
{
    TempFolder folder;
    const fs::path pages = folder / "pages";
    fs::create_directory(pages);
    std::optional<QString> message;
    bool ownedByOwner = false;
    const StepQueue steps = QueueSteps({
        [&] { TypeAndAccept(pages, QStringLiteral("page")); },
        [&] {
            // Removed only now, while the create question is open, because by then the dialog has
            // accepted the folder. Removing it earlier would lead to the missing-folder message
            // instead.
            fs::remove(pages);
            EXPECT_TRUE(Answer(QMessageBox::Yes).has_value());
        },
        [&] {
            // The parent should be the owner window rather than the file dialog.
            auto* box = ActiveModal<QMessageBox>();
            ownedByOwner = box && box->parentWidget() == m_ownerWindow.get();
            message = Dismiss();
        },
    });
    // The class is used directly so that the test can see DoModal's result and the path left
    // behind. FALSE asks for a Save As dialog.
    CFileDialog dialog(FALSE, "html", nullptr, kDemoFlags, "HTML Files (*.html)|*.html|", &m_owner);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.GetPathName().IsEmpty());
    EXPECT_EQ(message,
        QStringLiteral("%1\nThis folder cannot be used: No such file or directory.\nNothing was saved.")
            .arg(QString::fromStdString(pages.string())));
    EXPECT_TRUE(ownedByOwner);
    EXPECT_EQ(fs::current_path(), m_startFolder);
}

TEST_F(FileDialogTest, FlagsDecideTheQuestionsAndTheCurrentDirectory)
{
    struct Case {
        const char* flags;
        DWORD value;
        bool exists;
        bool asks;
        bool changesDirectory;
    };
    // None of these cases expects a question: a prompt flag matters only in its own situation, so
    // OFN_OVERWRITEPROMPT is silent for a new file and OFN_CREATEPROMPT for an existing one.
    const Case cases[] = {
        {"none, new file", 0, false, false, true},
        {"none, existing file", 0, true, false, true},
        {"replace prompt only, new file", OFN_OVERWRITEPROMPT, false, false, true},
        {"create prompt only, existing file", OFN_CREATEPROMPT, true, false, true},
        {"no change of directory", OFN_NOCHANGEDIR, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        TempFolder folder;
        if (c.exists)
            WriteFile(folder / "page.html", "old");
        bool asked = false;
        const StepQueue steps = QueueSteps({
            [&] { TypeAndAccept(folder.Path(), QStringLiteral("page.html")); },
            [&] { asked = Answer(QMessageBox::Yes).has_value(); },
        });
        CFileDialog dialog(FALSE, "html", nullptr, c.value, "HTML Files (*.html)|*.html|", &m_owner);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(asked, c.asks);
        EXPECT_EQ(dialog.GetFileName(), "page.html");
        // The full path is expected whatever the flags say. With OFN_NOCHANGEDIR it is the only
        // thing that tells the caller where the file goes.
        EXPECT_EQ(fs::path(dialog.GetPathName().GetString()), fs::canonical(folder.Path()) / "page.html");
        EXPECT_EQ(fs::current_path() == fs::canonical(folder.Path()), c.changesDirectory);
        fs::current_path(m_startFolder);
    }
}

TEST_F(FileDialogTest, FilterPartsBecomeQtNameFilters)
{
    struct Case {
        const char* filter;
        QStringList shown;
    };
    // The filter string alternates description and patterns, separated by bars, and may end in one
    // bar or two. Semicolons become spaces inside parentheses, so "Pages|*.html;*.htm" gives
    // "Pages (*.html *.htm)". A description that already carries its pattern does not get it
    // twice.
    const Case cases[] = {
        {"HTML Files (*.html)|*.html|", {QStringLiteral("HTML Files (*.html)")}},
        {"Pages|*.html;*.htm|All files (*.*)|*.*||",
            {QStringLiteral("Pages (*.html *.htm)"), QStringLiteral("All files (*.*)")}},
        {"Text|*.txt|", {QStringLiteral("Text (*.txt)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        QStringList shown;
        const StepQueue steps = QueueSteps({[&] {
            auto* dialog = ActiveModal<QFileDialog>();
            ASSERT_NE(dialog, nullptr);
            shown = dialog->nameFilters();
            // Cancels once the filters are read; the filter list is all this test wants.
            dialog->reject();
        }});
        CFileDialog dialog(FALSE, nullptr, nullptr, 0, c.filter, &m_owner);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(shown, c.shown);
    }
}

}  // namespace
