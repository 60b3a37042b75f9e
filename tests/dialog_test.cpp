// The demo's main dialog and About box, headless: what they show, keys and focus, the window
// menu, the ways to close them, the minimised picture and the create-page flow.
#include "AboutDialog.h"
#include "CButton.h"
#include "CMenu.h"
#include "DemoApp.h"
#include "DemoDialog.h"
#include "DemoResources.h"
#include "DemoServices.h"
#include "DialogBuilder.h"
#include "DialogPageHost.h"
#include "DialogUnits.h"
#include "DialogWindow.h"
#include "GuiTest.h"
#include "PageFixture.h"
#include "Resource.h"
#include "SystemMetrics.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Finds a control by the id stored as a property on the dialog's direct children. The result is
// null when no child has the id, and also when the first child that has it is not a Widget,
// because the search stops there.
template <class Widget = QWidget> Widget* Control(QWidget* dialog, int id)
{
    for (QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A child without the property gives an invalid QVariant, whose toInt() would be 0, so
        // validity is checked before the number is compared.
        const QVariant value = child->property(kControlIdProperty);
        if (value.isValid() && value.toInt() == id)
            return qobject_cast<Widget*>(child);
    }
    return nullptr;
}

QString Text(std::string_view text)
{
    // The length is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The Save As dialog and the shell, played by the test.
struct FakeDesktop {
    // While this is false the fake answers as if the user had cancelled, so a test that wants a
    // page written has to set it, along with folder and name.
    bool confirm = false;
    fs::path folder;
    std::string name;
    std::vector<SaveAsRequest> requests;
    // Grows together with requests: owners[i] is the window that request i was made for.
    std::vector<CWnd*> owners;
    std::vector<std::string> opened;
    // The current directory at the moment of each open call. It is noted then because the path may
    // be relative, and a relative path means something only together with that directory.
    std::vector<std::string> openedFromFolder;

    // Both functions capture this, so the FakeDesktop must stay alive and in place for as long as
    // the returned services are installed.
    DemoServices Services()
    {
        return {
            [this](const SaveAsRequest& request, CWnd& owner) {
                // The request is recorded before confirm is looked at, so cancelled requests are
                // counted as well.
                requests.push_back(request);
                owners.push_back(&owner);
                if (!confirm)
                    return SaveAsAnswer{};
                // As the real dialog does on OK: the current directory is the chosen folder.
                fs::current_path(folder);
                return SaveAsAnswer{true, CString(name)};
            },
            [this](std::string_view path) {
                opened.emplace_back(path);
                openedFromFolder.push_back(fs::current_path().string());
                // A default-constructed error_code means success, so opening never fails in these
                // tests.
                return std::error_code();
            },
        };
    }
};

// Puts the fake desktop in place of the real services for each test, and afterwards restores what
// tests change for the whole process: the services, the current directory and the application's
// main window pointer.
class DemoDialogTest : public GuiTest {
protected:
    void SetUp() override
    {
        // Remembered because a confirmed Save As, real or fake, moves the process to another
        // directory.
        m_folder = fs::current_path();
        TheDemoServices() = m_desktop.Services();
    }
    void TearDown() override
    {
        // The installed functions point into m_desktop, so they are replaced here, before the
        // fixture and its members are destroyed.
        TheDemoServices() = RealDemoServices();
        fs::current_path(m_folder);
        // Several tests point this at a CDemoDialog on their own stack, which no longer exists by
        // now.
        theApp.m_pMainWnd = nullptr;
        GuiTest::TearDown();
    }

    FakeDesktop m_desktop;
    fs::path m_folder;
};

// Gives the popup that is open at the moment, or null when there is none or it is not a QMenu.
QMenu* OpenMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Looks an item up by its command rather than by its text or position; null means the menu has no
// such item.
QAction* MenuItem(QMenu* menu, UINT command)
{
    for (QAction* action : menu->actions()) {
        if (MenuItemCommand(action) == command)
            return action;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// As it opens

TEST_F(DemoDialogTest, OpensWithPresetsFocusOnOkAndIcons)
{
    CDemoDialog dialog;
    // DoModal does not return until the dialog ends, so the checks are queued beforehand and run
    // while it is open. The last step has to end the dialog, or DoModal would go on waiting. The
    // other tests here follow the same pattern.
    const StepQueue steps = QueueSteps({[&] {
        QWidget* window = dialog.GetSafeHwnd();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvel Demo"));
        EXPECT_EQ(Control<QLineEdit>(window, IDC_COLUMNS)->text(), QStringLiteral("5"));
        EXPECT_EQ(Control<QLineEdit>(window, IDC_ROWS)->text(), QStringLiteral("20"));
        EXPECT_FALSE(Control<QCheckBox>(window, IDC_SCROLL_TEXT)->isChecked());
        // Focus starts on OK and not on the first field; the Tab order test relies on this
        // starting point.
        EXPECT_EQ(window->focusWidget(), Control(window, IDOK));
        EXPECT_TRUE(Control<QPushButton>(window, IDOK)->isDefault());

        const HICON icon = theApp.LoadIcon(IDI_MAIN);
        ASSERT_NE(icon, nullptr);
        // TRUE asks for the large icon and FALSE for the small one; both are expected to be the
        // very handle that LoadIcon gives.
        EXPECT_EQ(dialog.GetIcon(TRUE), icon);
        EXPECT_EQ(dialog.GetIcon(FALSE), icon);
        EXPECT_FALSE(window->windowIcon().isNull());

        // No minimise or maximise button: only the close box.
        EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);

        // The centre is compared with that of the available area, which leaves out task bars. Two
        // pixels of tolerance, counted over x and y together, absorb the rounding when sizes are
        // halved.
        const QRect screen = window->screen()->availableGeometry();
        EXPECT_LE((window->frameGeometry().center() - screen.center()).manhattanLength(), 2)
            << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " in " << screen.width()
            << "x" << screen.height();
        SaveScreenshot(*window, "demo-dialog.png");
        dialog.EndDialog(IDCANCEL);
    }});
    dialog.DoModal();
}

TEST_F(DemoDialogTest, WindowMenuEndsWithSeparatorAndAboutItem)
{
    CDemoDialog dialog;
    const StepQueue steps = QueueSteps({[&] {
        CMenu* menu = dialog.GetSystemMenu(FALSE);
        ASSERT_NE(menu, nullptr);
        // The count is asserted first because the checks below address items by position: 0 is
        // Close, 1 the separator and 2 the About item.
        ASSERT_EQ(menu->GetMenuItemCount(), 3);
        EXPECT_EQ(menu->GetMenuItemID(0), SC_CLOSE);
        EXPECT_EQ(menu->GetMenuString(0, MF_BYPOSITION), "&Close\tAlt+F4");
        EXPECT_EQ(menu->GetMenuState(1, MF_BYPOSITION), MF_SEPARATOR);
        EXPECT_EQ(menu->GetMenuItemID(2), IDM_SHOWABOUT);
        // Looked up by command this time, so both ways of addressing an item are exercised.
        EXPECT_EQ(menu->GetMenuString(IDM_SHOWABOUT, MF_BYCOMMAND), "&About Quorvel...");
        // The same menu each time, not a copy.
        EXPECT_EQ(dialog.GetSystemMenu(FALSE), menu);
        dialog.EndDialog(IDCANCEL);
    }});
    dialog.DoModal();
}

TEST_F(DemoDialogTest, ControlsStandWhereTheTemplatePutsThem)
{
    struct Case {
        int index;  // in template order
        const char* kind;
    };
    const Case cases[] = {
        {0, "QPushButton"},
        {1, "QLineEdit"},
        {2, "QLineEdit"},
        {3, "QLabel"},
        {4, "QLabel"},
        {5, "QPushButton"},
        {6, "QGroupBox"},
        {7, "QLabel"},
        {8, "QCheckBox"},
    };
    // The template is taken by position, so the next line makes sure that position 1 really holds
    // the demo dialog before its controls are used as the reference.
    const DialogTemplate& dialogTemplate = DemoResources().dialogs[1].dialog;
    ASSERT_EQ(DemoResources().dialogs[1].id, IDD_DEMO);
    CDemoDialog dialog;
    const StepQueue steps = QueueSteps({[&] {
        QWidget* window = dialog.GetSafeHwnd();
        // Template coordinates are in dialog units, which depend on the font. Expected pixels are
        // therefore computed from the window's own base units instead of being written down as
        // numbers.
        const DialogBaseUnits units = DialogBaseUnitsOf(*window);
        EXPECT_EQ(window->size(), MapDialogRect(units, 0, 0, 169, 87).size());
        const auto children = window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        std::vector<QWidget*> controls;
        for (QWidget* child : children) {
            // Children without a control id are left out, so that position i in controls can be
            // matched with control i of the template.
            if (child->property(kControlIdProperty).isValid())
                controls.push_back(child);
        }
        // The loop below indexes controls with the positions from the table, so a missing control
        // has to stop the step here.
        ASSERT_EQ(controls.size(), std::size(cases));
        for (const Case& c : cases) {
            const ControlTemplate& control = dialogTemplate.controls[static_cast<std::size_t>(c.index)];
            SCOPED_TRACE(control.text.text);
            QWidget* widget = controls[static_cast<std::size_t>(c.index)];
            EXPECT_STREQ(widget->metaObject()->className(), c.kind);
            EXPECT_EQ(widget->property(kControlIdProperty).toInt(), control.id);
            EXPECT_EQ(widget->geometry(), MapDialogRect(units, control.x, control.y, control.cx, control.cy));
            EXPECT_TRUE(widget->isVisible());
        }
        // The group box frames the fields, the check box and "Create Html", behind them.
        const auto* groupBox = window->findChild<QGroupBox*>();
        ASSERT_NE(groupBox, nullptr);
        const QRect frame = groupBox->geometry();
        // The frame and the controls are all direct children of the window, so their geometries
        // share one coordinate system and can be compared without mapping.
        for (int id : {IDC_COLUMNS, IDC_ROWS, IDC_SCROLL_TEXT, IDC_CREATE_PAGE})
            EXPECT_TRUE(frame.contains(Control(window, id)->geometry())) << id;
        // The group box covers this point too. Getting the field back shows that the frame does
        // not lie over it and take its clicks.
        EXPECT_EQ(window->childAt(Control(window, IDC_COLUMNS)->geometry().center()), Control(window, IDC_COLUMNS));
        dialog.EndDialog(IDCANCEL);
    }});
    dialog.DoModal();
}

// The texts must fit their controls in the font that stands in for the template's.
void ExpectNoTextClipped(QWidget* window)
{
    for (QWidget* widget : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QFontMetrics metrics(widget->font());
        const QRect box = widget->geometry();
        // A label with a pixmap shows a picture and has no text to measure, so it is passed over.
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->pixmap().isNull()) {
            SCOPED_TRACE(label->text().toStdString());
            // The text is wrapped at the label's real width inside a rectangle far taller than
            // needed. The height that comes back is then what the wrapped lines take up, not what
            // the label allows.
            const QRect needed = metrics.boundingRect(
                QRect(0, 0, box.width(), 10000), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, label->text());
            EXPECT_LE(needed.height(), box.height());
            // Wrapping breaks between words only, so a single word wider than the label would be
            // cut off even when the total height fits.
            for (const QString& word : label->text().split(QLatin1Char(' ')))
                EXPECT_LE(metrics.horizontalAdvance(word), box.width()) << word.toStdString();
        } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
            SCOPED_TRACE(check->text().toStdString());
            // The text of a check box begins after its square and a gap, so both are taken from
            // the current style and added to the text width.
            const int indicator = check->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check)
                + check->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, check);
            EXPECT_LE(indicator + metrics.horizontalAdvance(check->text()), box.width());
            EXPECT_LE(metrics.height(), box.height());
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            SCOPED_TRACE(button->text().toStdString());
            // Beyond the text itself, 8 pixels across and 4 down are required, to leave room for
            // the button's frame.
            EXPECT_LE(metrics.horizontalAdvance(button->text()) + 8, box.width());
            EXPECT_LE(metrics.height() + 4, box.height());
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            // Room for the preset "20" and one more digit before it scrolls.
            EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("200")), field->width() - 6);
            EXPECT_LE(metrics.height(), field->height() - 4);
        }
    }
}

TEST_F(DemoDialogTest, NoTextIsClipped)
{
    CDemoDialog dialog;
    // InitInstance makes the dialog the main window when the program runs. This test calls DoModal
    // directly, so it sets the pointer itself before the About box is opened.
    theApp.m_pMainWnd = &dialog;
    const StepQueue steps = QueueSteps({
        [&] {
            ExpectNoTextClipped(dialog.GetSafeHwnd());
            dialog.SendMessage(WM_SYSCOMMAND, IDM_SHOWABOUT, 0);
        },
        [&] {
            // The box is looked up in a step of its own, after the command of the previous step
            // has opened it. It is closed before the following step ends the main dialog.
            QWidget* about = ActiveModal<DialogWindow>();
            ASSERT_NE(about, nullptr);
            ExpectNoTextClipped(about);
            about->close();
        },
        [&] { dialog.EndDialog(IDCANCEL); },
    });
    dialog.DoModal();
}

// ---------------------------------------------------------------------------------------------
// Keys and focus

TEST_F(DemoDialogTest, TabVisitsTheTabStopsInTemplateOrder)
{
    CDemoDialog dialog;
    const StepQueue steps = QueueSteps({[&] {
        QWidget* window = dialog.GetSafeHwnd();
        // Focus starts on OK, so the first Tab wraps round to the columns field and the fifth
        // arrives back at OK, which closes the circle. "Create Html" comes before the check box,
        // as it does in the template.
        const int order[] = {IDC_COLUMNS, IDC_ROWS, IDC_CREATE_PAGE, IDC_SCROLL_TEXT, IDOK};
        for (int id : order) {
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(window->focusWidget(), Control(window, id)) << id;
        }
        // Going back from OK must reach the check box, the stop just before it.
        QTest::keyClick(window->focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(window->focusWidget(), Control(window, IDC_SCROLL_TEXT));
        dialog.EndDialog(IDCANCEL);
    }});
    dialog.DoModal();
}

TEST_F(DemoDialogTest, NumberFieldsTakeOnlyDigitsAndHaveNoLengthLimit)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Keys arrive one at a time, and a refused character does not stop those after it: "1a2-3 "
    // loses the letter, the minus and the space and leaves "123". The field keeps text and not a
    // number, so the zeros of "0042" stay.
    const Case cases[] = {
        {"12", "12"},
        {"1a2-3 ", "123"},
        {"abc", ""},
        {"+7", "7"},
        {"0042", "0042"},
    };
    CDemoDialog dialog;
    const StepQueue steps = QueueSteps({[&] {
        QWidget* window = dialog.GetSafeHwnd();
        for (int id : {IDC_COLUMNS, IDC_ROWS}) {
            auto* field = Control<QLineEdit>(window, id);
            for (const Case& c : cases) {
                SCOPED_TRACE(c.typed);
                // keyClicks adds to what is already there, so each case starts from an empty
                // field.
                field->clear();
                QTest::keyClicks(field, QString::fromLatin1(c.typed));
                EXPECT_EQ(field->text(), QString::fromLatin1(c.shown));
            }
            // A QLineEdit holds 32767 characters unless told otherwise, so 40000 digits would come
            // back shortened if that default were still in force. They go in with one insert
            // instead of 40000 key events.
            const QString many(40000, QLatin1Char('7'));
            field->clear();
            field->insert(many);
            EXPECT_EQ(field->text(), many);
        }
        dialog.EndDialog(IDCANCEL);
    }});
    dialog.DoModal();
}

TEST_F(DemoDialogTest, EmptiedFieldMakesCreateHtmlDoNothing)
{
    CDemoDialog dialog;
    const StepQueue steps = QueueSteps({[&] {
        QWidget* window = dialog.GetSafeHwnd();
        auto* rows = Control<QLineEdit>(window, IDC_ROWS);
        rows->setFocus();
        // With the whole text selected, a single Backspace empties the field, whatever number was
        // preset.
        rows->selectAll();
        QTest::keyClick(rows, Qt::Key_Backspace);
        EXPECT_TRUE(rows->text().isEmpty());
        QTest::mouseClick(Control<QPushButton>(window, IDC_CREATE_PAGE), Qt::LeftButton);
        // Nothing recorded means the command stopped before it even asked for a file name.
        EXPECT_TRUE(m_desktop.requests.empty());
        EXPECT_TRUE(window->isVisible());
        dialog.EndDialog(IDCANCEL);
    }});
    dialog.DoModal();
}

TEST_F(DemoDialogTest, EnterRunsTheFocusedCreateHtmlAndOtherwiseOk)
{
    CDemoDialog dialog;
    const StepQueue steps = QueueSteps({[&] {
        QWidget* window = dialog.GetSafeHwnd();
        QWidget* create = Control(window, IDC_CREATE_PAGE);
        // With focus on this button, Return must press it and not the default button, OK. The fake
        // desktop has confirm at false, so the command ends as cancelled and the dialog stays
        // open.
        create->setFocus();
        QTest::keyClick(create, Qt::Key_Return);
        EXPECT_EQ(m_desktop.requests.size(), 1u);  // the command asked for a file (and was cancelled)
        EXPECT_TRUE(window->isVisible());
        QWidget* columns = Control(window, IDC_COLUMNS);
        columns->setFocus();
        // A field does not use Return itself, so the key goes to the default button. That ends the
        // dialog with IDOK, which is why this step has no EndDialog.
        QTest::keyClick(columns, Qt::Key_Return);
    }});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Still one request: the second Return did not press "Create Html" again.
    EXPECT_EQ(m_desktop.requests.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Closing

TEST_F(DemoDialogTest, EveryWayToCloseEndsTheDialog)
{
    // close receives both the dialog object and its window, because the system command is sent
    // through the former while keys and clicks go to the latter.
    struct Case {
        const char* way;
        std::function<void(CDemoDialog&, QWidget*)> close;
        INT_PTR result;
    };
    const Case cases[] = {
        {"OK clicked",
            [](CDemoDialog&, QWidget* w) { QTest::mouseClick(Control<QPushButton>(w, IDOK), Qt::LeftButton); }, IDOK},
        {"Enter", [](CDemoDialog&, QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Return); }, IDOK},
        {"Escape", [](CDemoDialog&, QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](CDemoDialog&, QWidget* w) { w->close(); }, IDCANCEL},
        {"Alt+F4", [](CDemoDialog&, QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_F4, Qt::AltModifier); },
            IDCANCEL},
        {"window menu Close",
            [](CDemoDialog&, QWidget* w) {
                // Shift+F10 opens the window menu, and C is then the mnemonic of its "&Close"
                // item.
                QTest::keyClick(w->focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
                QMenu* menu = OpenMenu();
                ASSERT_NE(menu, nullptr);
                QTest::keyClick(menu, Qt::Key_C);
            },
            IDCANCEL},
        {"system command", [](CDemoDialog& d, QWidget*) { d.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // Each way gets a new dialog, since the one before it has already ended.
        CDemoDialog dialog;
        const StepQueue steps = QueueSteps({
            [&] { c.close(dialog, dialog.GetSafeHwnd()); },
            [&] {
                // The window is expected to be gone by now, so the handle is tested before it is
                // used. If the dialog is still open, this step ends it so that DoModal returns and
                // the remaining cases can run; -2 differs from both expected results, so the
                // comparison below fails as well.
                if (dialog.GetSafeHwnd() && dialog.GetSafeHwnd()->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    dialog.EndDialog(-2);
                }
            },
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        // Ending the dialog also gives up its window; the object is left without a handle.
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    }
}

TEST_F(DemoDialogTest, InitInstanceRunsTheDialogAsMainWindowAndReturnsFalse)
{
    // Both values are captured while the dialog runs, because the main window pointer is null
    // again and the window gone once InitInstance returns.
    CWnd* mainDuringRun = nullptr;
    QString title;
    const StepQueue steps = QueueSteps({[&] {
        mainDuringRun = theApp.m_pMainWnd;
        ASSERT_NE(mainDuringRun, nullptr);
        ASSERT_NE(mainDuringRun->GetSafeHwnd(), nullptr);
        title = mainDuringRun->GetSafeHwnd()->windowTitle();
        QTest::keyClick(mainDuringRun->GetSafeHwnd()->focusWidget(), Qt::Key_Escape);
    }});
    // This call blocks until the queued Escape closes the dialog. In MFC, FALSE tells the
    // framework to leave the program instead of entering the main message loop, which is right for
    // one whose whole run is a modal dialog.
    EXPECT_EQ(theApp.InitInstance(), FALSE);
    EXPECT_NE(mainDuringRun, nullptr);
    EXPECT_EQ(title, QStringLiteral("Quorvel Demo"));
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The window menu and the About box

TEST_F(DemoDialogTest, WindowMenuOpensWhereUsersLookForIt)
{
    // opens is false for the one place where a right-click must not bring up the window menu: the
    // OK button, an active control.
    struct Case {
        const char* way;
        std::function<void(QWidget*)> open;
        bool opens;
    };
    const Case cases[] = {
        {"right-click on the free area",
            [](QWidget* w) { QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, QPoint(3, 3)); }, true},
        {"right-click on a label",
            [](QWidget* w) {
                // The click is sent to the native window and not to the label, so Qt itself works
                // out which widget lies under the point, as it does for a real mouse. The label's
                // geometry is relative to the dialog and can be used as it is.
                QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, Control(w, IDC_STATIC)->geometry().center());
            },
            true},
        {"right-click on OK",
            [](QWidget* w) {
                QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, Control(w, IDOK)->geometry().center());
            },
            false},
        {"Shift+F10", [](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_F10, Qt::ShiftModifier); }, true},
        {"Menu key", [](QWidget* w) { QTest::keyClick(w->focusWidget(), Qt::Key_Menu); }, true},
        {"Menu key in a field",
            [](QWidget* w) {
                // QLineEdit has a context menu of its own, which the Menu key would normally open.
                // The checks below expect the dialog's window menu even when a field has the
                // focus.
                Control(w, IDC_ROWS)->setFocus();
                QTest::keyClick(w->focusWidget(), Qt::Key_Menu);
            },
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        CDemoDialog dialog;
        const StepQueue steps = QueueSteps({[&] {
            QWidget* window = dialog.GetSafeHwnd();
            c.open(window);
            QMenu* menu = OpenMenu();
            EXPECT_EQ(menu != nullptr, c.opens);
            // In the OK button case there is no menu to look at. Where one opened, it is closed
            // before the dialog ends, so no popup is left for the next case.
            if (menu) {
                // A field's own context menu would also be a QMenu, so the parent and the About
                // item are checked to tell the two apart.
                EXPECT_EQ(menu->parentWidget(), window);
                EXPECT_NE(MenuItem(menu, IDM_SHOWABOUT), nullptr);
                menu->close();
            }
            dialog.EndDialog(IDCANCEL);
        }});
        dialog.DoModal();
    }
}

TEST_F(DemoDialogTest, AboutItemOpensTheAboutBoxOverTheDialog)
{
    CDemoDialog dialog;
    theApp.m_pMainWnd = &dialog;
    const StepQueue steps = QueueSteps({
        [&] {
            QWidget* window = dialog.GetSafeHwnd();
            // A value other than the preset 5, so that the last step can tell whether the dialog
            // kept its contents while the About box was open.
            Control<QLineEdit>(window, IDC_COLUMNS)->setText(QStringLiteral("9"));
            QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, QPoint(3, 3));
            QMenu* menu = OpenMenu();
            ASSERT_NE(menu, nullptr);
            ASSERT_NE(MenuItem(menu, IDM_SHOWABOUT), nullptr);
            QTest::keyClick(menu, Qt::Key_A);  // the item's mnemonic
        },
        [&] {
            auto* about = ActiveModal<DialogWindow>();
            ASSERT_NE(about, nullptr);
            EXPECT_EQ(about->windowTitle(), QStringLiteral("About Quorvel"));
            EXPECT_EQ(about->parentWidget(), dialog.GetSafeHwnd());
            // Centred over the dialog and not over the screen, again with two pixels of tolerance
            // for rounding.
            const QPoint offset = about->frameGeometry().center() - dialog.GetSafeHwnd()->frameGeometry().center();
            EXPECT_LE(offset.manhattanLength(), 2);

            QStringList texts;
            const QLabel* icon = nullptr;
            // Labels are sorted by whether they carry a picture. The texts keep the order in which
            // the children are found, so the comparison below checks their order too.
            for (const QLabel* label : about->findChildren<QLabel*>()) {
                if (!label->pixmap().isNull())
                    icon = label;
                else
                    texts << label->text();
            }
            EXPECT_EQ(texts, (QStringList{QStringLiteral("Quorvel Version 1.0"), Text(kCopyrightNotice)}));
            ASSERT_NE(icon, nullptr);
            const int size = GetSystemMetrics(SM_CXICON);
            EXPECT_EQ(icon->size(), QSize(size, size));
            // QPixmap has no comparison operator, so both pictures are turned into images and
            // compared pixel by pixel.
            EXPECT_EQ(icon->pixmap().toImage(), theApp.LoadIcon(IDI_MAIN)->pixmap(size, size).toImage());
            // The version line is a single line, left of "OK".
            const QLabel* version = about->findChildren<QLabel*>()[1];
            EXPECT_EQ(QFontMetrics(version->font()).boundingRect(version->text()).height(),
                QFontMetrics(version->font()).height());
            EXPECT_LT(version->geometry().right(), Control(about, IDOK)->geometry().left());

            EXPECT_EQ(about->focusWidget(), Control(about, IDOK));
            QTest::keyClick(about->focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(about->focusWidget(), Control(about, IDOK));  // the only tab stop
            SaveScreenshot(*about, "about-box.png");
            QTest::mouseClick(Control<QPushButton>(about, IDOK), Qt::LeftButton);
        },
        [&] {
            QWidget* window = dialog.GetSafeHwnd();
            // With the box closed, the main dialog must be the active modal window again, with its
            // fields as they were.
            EXPECT_EQ(QApplication::activeModalWidget(), window);
            EXPECT_EQ(Control<QLineEdit>(window, IDC_COLUMNS)->text(), QStringLiteral("9"));
            EXPECT_EQ(Control<QLineEdit>(window, IDC_ROWS)->text(), QStringLiteral("20"));
            dialog.EndDialog(IDCANCEL);
        },
    });
    dialog.DoModal();
}

TEST_F(DemoDialogTest, AboutBoxClosesFourWaysAndOpensAfreshEachTime)
{
    struct Case {
        const char* way;
        std::function<void(QWidget*)> close;
    };
    const Case cases[] = {
        {"OK", [](QWidget* about) { QTest::mouseClick(Control<QPushButton>(about, IDOK), Qt::LeftButton); }},
        {"Enter", [](QWidget* about) { QTest::keyClick(about->focusWidget(), Qt::Key_Return); }},
        {"Escape", [](QWidget* about) { QTest::keyClick(about->focusWidget(), Qt::Key_Escape); }},
        {"close box", [](QWidget* about) { about->close(); }},
    };
    // One dialog serves all four ways, so a box that leaves something behind would disturb the
    // next one.
    CDemoDialog dialog;
    theApp.m_pMainWnd = &dialog;
    // Each case adds three steps: open the box, close it in its own way, and check that it is
    // gone. With the final EndDialog that makes 4 * 3 + 1 = 13.
    std::vector<std::function<void()>> steps;
    std::vector<const QWidget*> boxes;
    for (const Case& c : cases) {
        // The steps run only after this loop has finished. Those that capture c stay valid because
        // c is a reference to an element of cases, which lives until the end of the test; a copy
        // made per iteration would be gone by then.
        steps.push_back([&] { dialog.SendMessage(WM_SYSCOMMAND, IDM_SHOWABOUT, 0); });
        steps.push_back([&] {
            SCOPED_TRACE(c.way);
            QWidget* about = ActiveModal<DialogWindow>();
            ASSERT_NE(about, nullptr);
            // The main dialog is modal as well, so finding a modal window does not yet prove that
            // the About box opened.
            ASSERT_NE(about, dialog.GetSafeHwnd());
            boxes.push_back(about);
            c.close(about);
        });
        steps.push_back([&] {
            SCOPED_TRACE(c.way);
            EXPECT_EQ(QApplication::activeModalWidget(), dialog.GetSafeHwnd());
            // A closed box must not linger as a hidden child of the dialog.
            EXPECT_EQ(dialog.GetSafeHwnd()->findChildren<DialogWindow*>().size(), 0);
        });
    }
    steps.push_back([&] { dialog.EndDialog(IDCANCEL); });
    const StepQueue queue = QueueSteps(std::move(steps));
    dialog.DoModal();
    // A failed assertion leaves its step before the push_back, so the count shows whether a box
    // was found each time. The pointers themselves are not compared, since a new box may reuse an
    // old address.
    EXPECT_EQ(boxes.size(), std::size(cases));
}

TEST_F(DemoDialogTest, SystemCommandsSixteenToThirtyOneOpenTheAboutBox)
{
    struct Case {
        UINT command;
        bool opensAbout;
    };
    // Windows keeps the low four bits of a WM_SYSCOMMAND value for itself, so programs compare the
    // command with those bits masked off. 17, 24 and 31 all reduce to 16, while 15 reduces to 0
    // and 32 stays 32. The table tests both edges of that range.
    const Case cases[] = {{16, true}, {17, true}, {24, true}, {31, true}, {15, false}, {32, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CDemoDialog dialog;
        theApp.m_pMainWnd = &dialog;
        bool opened = false;
        const StepQueue steps = QueueSteps({
            [&] { dialog.SendMessage(WM_SYSCOMMAND, c.command, 0); },
            [&] {
                // When the command opened nothing, the search may find the main dialog itself. It
                // must not be taken for the About box, nor closed here.
                if (auto* about = ActiveModal<DialogWindow>(); about && about != dialog.GetSafeHwnd()) {
                    opened = true;
                    about->close();
                }
            },
            [&] {
                // Commands that open no box must not close the dialog either.
                EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
                dialog.EndDialog(IDCANCEL);
            },
        });
        dialog.DoModal();
        EXPECT_EQ(opened, c.opensAbout);
    }
}

// ---------------------------------------------------------------------------------------------
// The minimised window's picture

TEST_F(DemoDialogTest, MinimisedPaintingCentresTheIcon)
{
    // width and height are the window's size, x and y the expected top left corner of the icon
    // inside it. For 33 by 31 and a 32 pixel icon, x is (33 - 32 + 1) / 2 = 1 and y is (31 - 32 +
    // 1) / 2 = 0.
    struct Case {
        int width, height;
        int x, y;
    };
    // (width - icon + 1) / 2 in signed arithmetic, truncating toward zero: 0 gives -15, not -16.
    const Case cases[] = {{100, 100, 34, 34}, {0, 0, -15, -15}, {1, 2, -15, -14}, {33, 31, 1, 0}, {64, 40, 16, 4}};
    // The positions in the table are worked out for a 32 pixel icon, so with another size they
    // would mean nothing.
    ASSERT_EQ(GetSystemMetrics(SM_CXICON), 32);
    // Small windows give negative positions. Shifted by 64, an icon at -15 starts at pixel 49 and
    // is wholly inside the image, so nothing is cut off before the comparison. The largest case
    // ends at 64 + 100 = 164, within the 200 pixels.
    const int margin = 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        CDemoDialog dialog;
        const StepQueue steps = QueueSteps({[&] {
            QWidget* window = dialog.GetSafeHwnd();
            // The size is fixed before minimising, because the icon is centred in these
            // dimensions.
            window->setFixedSize(c.width, c.height);
            window->setWindowState(Qt::WindowMinimized);
            ASSERT_TRUE(dialog.IsIconic());
            const QColor background = window->palette().window().color();

            // The desktop never paints a minimised window here, so the test asks for the picture.
            QImage actual(200, 200, QImage::Format_ARGB32);
            // Both images start fully transparent, so pixels that nobody paints compare equal and
            // a stray one shows up.
            actual.fill(Qt::transparent);
            {
                // The painter lives in its own block so that it has finished with the image before
                // the image is compared.
                QPainter painter(&actual);
                painter.translate(margin, margin);
                // Here WPARAM carries a pointer to the painter to draw with, so the painter must
                // outlive the call.
                dialog.SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(&painter), 0);
            }
            QImage expected(200, 200, QImage::Format_ARGB32);
            expected.fill(Qt::transparent);
            {
                QPainter painter(&expected);
                painter.translate(margin, margin);
                // The background goes first and the icon over it; the other way round the fill
                // would cover the icon.
                painter.fillRect(QRect(0, 0, c.width, c.height), background);
                painter.drawPixmap(QPoint(c.x, c.y), theApp.LoadIcon(IDI_MAIN)->pixmap(32, 32));
            }
            // The whole image is compared, margin included, so drawing outside the expected area
            // fails too.
            EXPECT_EQ(actual, expected);

            // Not minimised: the default painting, and the dialog draws nothing of its own.
            window->setWindowState(Qt::WindowNoState);
            QImage untouched(200, 200, QImage::Format_ARGB32);
            untouched.fill(Qt::transparent);
            // QImage shares its pixels until one copy is written to. Painting on this copy
            // therefore leaves untouched as it was.
            QImage painted = untouched;
            {
                QPainter painter(&painted);
                dialog.SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(&painter), 0);
            }
            EXPECT_EQ(painted, untouched);
            dialog.EndDialog(IDCANCEL);
        }});
        dialog.DoModal();
    }
}

TEST_F(DemoDialogTest, DragIconIsTheProgramIcon)
{
    CDemoDialog dialog;
    const StepQueue steps = QueueSteps({[&] {
        // The message returns the handle as a plain integer, so it is cast back before it is
        // compared with the icon.
        const LRESULT cursor = dialog.SendMessage(WM_QUERYDRAGICON, 0, 0);
        EXPECT_EQ(reinterpret_cast<HCURSOR>(cursor), theApp.LoadIcon(IDI_MAIN));
        EXPECT_NE(cursor, 0);
        dialog.EndDialog(IDCANCEL);
    }});
    dialog.DoModal();
}

// ---------------------------------------------------------------------------------------------
// Create Html

TEST_F(DemoDialogTest, CancelledSaveAsDoesNothing)
{
    // Given to the fake although it will cancel, so that the check after DoModal can show that no
    // page ended up there.
    TempFolder folder;
    m_desktop.folder = folder.Path();
    CDemoDialog dialog;
    const StepQueue steps = QueueSteps({[&] {
        QWidget* window = dialog.GetSafeHwnd();
        QTest::mouseClick(Control<QPushButton>(window, IDC_CREATE_PAGE), Qt::LeftButton);
        // Asserted, because the next line reads the first owner.
        ASSERT_EQ(m_desktop.requests.size(), 1u);
        EXPECT_EQ(m_desktop.owners[0], &dialog);
        EXPECT_TRUE(m_desktop.opened.empty());
        EXPECT_EQ(ActiveModal<QMessageBox>(), nullptr);
        EXPECT_EQ(Control<QLineEdit>(window, IDC_COLUMNS)->text(), QStringLiteral("5"));
        EXPECT_EQ(Control<QLineEdit>(window, IDC_ROWS)->text(), QStringLiteral("20"));
        dialog.EndDialog(IDCANCEL);
    }});
    dialog.DoModal();
    EXPECT_TRUE(fs::is_empty(folder.Path()));
    // No busy cursor may be left behind, since an override cursor applies to the whole
    // application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DemoDialogTest, ConfirmedSaveAsWritesThePageInTheChosenFolderAndOpensIt)
{
    TempFolder folder;
    m_desktop.confirm = true;
    m_desktop.folder = folder.Path();
    m_desktop.name = "page.html";
    CDemoDialog dialog;
    const StepQueue steps = QueueSteps({[&] {
        QWidget* window = dialog.GetSafeHwnd();
        // Small numbers that differ from each other and from the presets, so that swapped or
        // ignored fields would show in the page.
        Control<QLineEdit>(window, IDC_COLUMNS)->setText(QStringLiteral("2"));
        Control<QLineEdit>(window, IDC_ROWS)->setText(QStringLiteral("3"));
        QTest::mouseClick(Control<QCheckBox>(window, IDC_SCROLL_TEXT), Qt::LeftButton);
        QTest::mouseClick(Control<QPushButton>(window, IDC_CREATE_PAGE), Qt::LeftButton);
        // A message box at this point would mean that writing or opening the page had failed.
        EXPECT_EQ(ActiveModal<QMessageBox>(), nullptr);
        EXPECT_EQ(Control<QLineEdit>(window, IDC_COLUMNS)->text(), QStringLiteral("2"));
        EXPECT_TRUE(Control<QCheckBox>(window, IDC_SCROLL_TEXT)->isChecked());
        dialog.EndDialog(IDCANCEL);
    }});
    dialog.DoModal();

    ASSERT_EQ(m_desktop.requests.size(), 1u);
    const SaveAsRequest& request = m_desktop.requests[0];
    EXPECT_EQ(request.title, "Save HTML file as...");
    EXPECT_EQ(request.defaultName, "TestTableFile");
    EXPECT_EQ(request.defaultExtension, "html");
    EXPECT_EQ(request.filter, "HTML Files (*.html)|*.html|");
    EXPECT_EQ(request.flags, 0x00A82002u);

    // The name had no folder in it, so the page appears here only if it was written relative to
    // the directory the Save As step had switched to.
    const std::string page = ReadFile(folder / "page.html");
    EXPECT_NE(page.find("Scrolling text for your messages....."), std::string::npos);
    // Each pair checks the upper bound from both sides: the last row and column asked for are
    // present and the next ones are not.
    EXPECT_NE(page.find("Row 3"), std::string::npos);
    EXPECT_EQ(page.find("Row 4"), std::string::npos);
    EXPECT_NE(page.find("Column 2"), std::string::npos);
    EXPECT_EQ(page.find("Column 3"), std::string::npos);
    ASSERT_EQ(m_desktop.opened.size(), 1u);
    EXPECT_EQ(m_desktop.opened[0], "page.html");
    // The current directory is reported with symbolic links resolved on some systems, so the
    // expected path is made canonical before the two are compared.
    EXPECT_EQ(fs::path(m_desktop.openedFromFolder[0]), fs::canonical(folder.Path()));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// With the real Save As dialog: a name typed into a folder that does not exist is refused there,
// the dialog stays open, and no page is written, neither beside it nor in the current folder.
TEST_F(DemoDialogTest, SaveAsNameInAMissingFolderWritesNothingAnywhere)
{
    // Two separate folders: the Save As dialog is pointed at the first, while the process stays in
    // the second. A page written to either place by mistake would be noticed.
    TempFolder folder;
    TempFolder current;
    fs::current_path(current.Path());
    // Only the Save As service becomes the real one. Opening still goes to the fake, so the test
    // can see that it was not asked.
    TheDemoServices().runSaveAs = RealDemoServices().runSaveAs;
    CDemoDialog dialog;
    QString message;
    bool stillOpen = false;
    const StepQueue steps = QueueSteps({
        [&] { QTest::mouseClick(Control<QPushButton>(dialog.GetSafeHwnd(), IDC_CREATE_PAGE), Qt::LeftButton); },
        [&] {
            auto* save = ActiveModal<QFileDialog>();
            ASSERT_NE(save, nullptr);
            save->setDirectory(QString::fromStdString(folder.Path().string()));
            // The object name that Qt's own file dialog gives to its file name field, as opposed
            // to a dialog supplied by the system.
            auto* field = save->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            field->setText(QStringLiteral("missing/page.html"));
            // Return confirms the name. The refusal appears as a message box, which the next step
            // reads and dismisses.
            QTest::keyClick(field, Qt::Key_Return);
        },
        [&] {
            auto* box = ActiveModal<QMessageBox>();
            ASSERT_NE(box, nullptr);
            message = box->text();
            box->accept();
        },
        [&] {
            auto* save = ActiveModal<QFileDialog>();
            // Noted before the dialog is rejected, because the question is whether it survived the
            // refusal.
            stillOpen = save != nullptr;
            if (save)
                save->reject();
        },
        [&] { dialog.EndDialog(IDCANCEL); },
    });
    dialog.DoModal();
    EXPECT_TRUE(message.contains(QStringLiteral("This folder does not exist."))) << message.toStdString();
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(fs::is_empty(folder.Path()));
    EXPECT_TRUE(fs::is_empty(current.Path()));
    // A refused name must not move the process to another directory either.
    EXPECT_EQ(fs::current_path(), current.Path());
    EXPECT_TRUE(m_desktop.opened.empty());
}

TEST_F(DemoDialogTest, FailedWriteShowsTheMessageAndAsksNoShell)
{
    TempFolder folder;
    fs::create_directory(folder / "page.html");  // a folder where the file should go
    m_desktop.confirm = true;
    m_desktop.folder = folder.Path();
    m_desktop.name = "page.html";
    CDemoDialog dialog;
    QString message;
    bool ownedByDialog = false;
    // Starts with the value that would fail the check below, as ownedByDialog does, so a step that
    // never gets to the message box cannot pass unnoticed.
    bool busyDuringMessage = true;
    const StepQueue steps = QueueSteps({
        [&] { QTest::mouseClick(Control<QPushButton>(dialog.GetSafeHwnd(), IDC_CREATE_PAGE), Qt::LeftButton); },
        [&] {
            auto* box = ActiveModal<QMessageBox>();
            ASSERT_NE(box, nullptr);
            message = box->text();
            ownedByDialog = box->parentWidget() == dialog.GetSafeHwnd();
            // The wait cursor has to be gone while the message waits for an answer, and so it is
            // sampled before the box is accepted.
            busyDuringMessage = QApplication::overrideCursor() != nullptr;
            box->accept();
        },
        [&] {
            // A failed write ends the command but not the dialog, so the user can try again.
            EXPECT_TRUE(dialog.GetSafeHwnd()->isVisible());
            dialog.EndDialog(IDCANCEL);
        },
    });
    dialog.DoModal();
    // The whole path, not only the name the Save As dialog gave.
    const std::string where = (fs::canonical(folder.Path()) / "page.html").string();
    // Only the beginning is compared, because the reason after the colon is worded by the system.
    EXPECT_TRUE(message.startsWith(QString::fromStdString("Could not write \"" + where + "\": ")))
        << message.toStdString();
    EXPECT_TRUE(ownedByDialog);
    EXPECT_FALSE(busyDuringMessage);
    EXPECT_TRUE(m_desktop.opened.empty());
}

TEST_F(DemoDialogTest, BusyCursorShowsFromConfirmedSaveAsUntilTheShellOrAMessage)
{
    TempFolder folder;
    m_desktop.folder = folder.Path();
    m_desktop.name = "page.html";
    CDemoDialog dialog;
    const StepQueue steps = QueueSteps({[&] {
        // The host is driven directly here, without a click on "Create Html", so that the cursor
        // can be inspected between the Save As answer and the call to the shell.
        HWND box = nullptr;
        dialog.GetDlgItem(IDC_SCROLL_TEXT, &box);
        CButton scrollText;
        scrollText.Attach(box);
        {
            // The block ends the host's life while the dialog is still open. The last Save As in
            // it sets the wait cursor once more, so that its destructor has something to take
            // away.
            DialogPageHost host(dialog, scrollText);
            m_desktop.confirm = false;
            (void)host.RunSaveAs({});
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            m_desktop.confirm = true;
            (void)host.RunSaveAs({});
            // Asserted because the next line reads the cursor's shape through this pointer.
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            (void)host.OpenInShell("page.html");
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            (void)host.RunSaveAs({});
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // gone with the host, too
        // Pairs with the Attach above: the check box belongs to the dialog, so the wrapper lets go
        // of it before either of them ends.
        scrollText.Detach();
        dialog.EndDialog(IDCANCEL);
    }});
    dialog.DoModal();
}

// ---------------------------------------------------------------------------------------------
// Resources

TEST(DemoResources, LoadStringGivesTheTextOrNothing)
{
    struct Case {
        unsigned id;
        int found;
        const char* text;
    };
    const Case cases[] = {{IDS_ABOUT_ITEM, 1, "&About Quorvel..."}, {100, 0, ""}, {999, 0, ""}, {0, 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Starts with some text, so that an id that is not found must be seen to empty the string
        // and not merely leave it alone.
        CString text("left over");
        EXPECT_EQ(text.LoadString(c.id), c.found);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(DemoDialogTest, MissingTemplateGivesTheErrorValue)
{
    // No template has this id, so no window is created and no modal loop starts. That is why this
    // test queues no steps to end the dialog.
    CDialog dialog(999);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

}  // namespace
