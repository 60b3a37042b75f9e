/*
 * Turns a dialog template into a hidden DialogWindow with Qt controls. The font is set early,
 * because the dialog units measured from it size the window and place the controls. One pass over
 * the template then makes each control and gives it its id, focus policy and, for buttons, a click
 * connection; the tab stops gathered on the way are linked at the end. CWnd finds controls by the
 * id property set here, and clicks reach the owner through DialogWindow::Deliver.
 */
#include "DialogBuilder.h"

#include "DialogWindow.h"
#include "IconResources.h"
#include "SystemMetrics.h"
#include "WindowMessages.h"
#include "WindowStyles.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <limits>
#include <vector>

namespace {

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Qt::WindowFlags WindowFlagsOf(const DialogTemplate& dialog)
{
    // A window with its own taskbar entry is a normal window to the window manager.
    Qt::WindowFlags flags = (dialog.exStyle & WS_EX_APPWINDOW) ? Qt::Window : Qt::Dialog;
    // Turns off Qt's default title bar hints, so that the window gets just those that the style
    // bits below ask for.
    flags |= Qt::CustomizeWindowHint;
    // WS_CAPTION is made of two bits, one of them WS_BORDER. Comparing with the whole mask keeps a
    // window that has only a border from getting a title bar.
    if ((dialog.style & WS_CAPTION) == WS_CAPTION)
        flags |= Qt::WindowTitleHint;
    if (dialog.style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (dialog.style & WS_MINIMIZEBOX)
        flags |= Qt::WindowMinimizeButtonHint;
    if (dialog.style & WS_MAXIMIZEBOX)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

QWidget* MakeButton(const ControlTemplate& control, DialogWindow& window)
{
    const QString text = ToQString(control.text.text);
    // Button types are numbers within the mask, not separate flags, so they are compared whole
    // after masking.
    switch (control.style & BS_TYPEMASK) {
    case BS_GROUPBOX: {
        auto* box = new QGroupBox(text, &window);
        // Above the controls it frames in template order, so clicks must pass through to them.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    }
    case BS_AUTOCHECKBOX:
        return new QCheckBox(text, &window);
    default: {
        auto* button = new QPushButton(text, &window);
        button->setAutoDefault(true);
        button->setDefault((control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        return button;
    }
    }
}

QWidget* MakeEdit(const ControlTemplate& control, DialogWindow& window)
{
    auto* field = new QLineEdit(ToQString(control.text.text), &window);
    field->setFrame((control.style & WS_BORDER) != 0);
    // Lifts QLineEdit's own limit of 32767 characters.
    field->setMaxLength(std::numeric_limits<int>::max());
    // The star also accepts no digits at all, so the user can empty the field. The field owns the
    // validator.
    if (control.style & ES_NUMBER)
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
    return field;
}

QWidget* MakeStatic(const ControlTemplate& control, DialogWindow& window, QRect& geometry)
{
    auto* label = new QLabel(&window);
    if ((control.style & SS_TYPEMASK) == SS_ICON) {
        // The icon keeps its own size, not the template's.
        const int size = GetSystemMetrics(SM_CXICON);
        // Without an icon the label stays empty but still takes the icon's size below.
        if (const HICON icon = AfxLoadIcon(control.text.ordinal))
            label->setPixmap(icon->pixmap(size, size));
        // Changes the caller's rectangle, which BuildDialogWindow applies after this returns; the
        // position stays as the template gives it.
        geometry.setSize(QSize(size, size));
        return label;
    }
    // "&" marks no mnemonic in static texts here, so plain text serves with or without SS_NOPREFIX.
    label->setTextFormat(Qt::PlainText);
    label->setText(ToQString(control.text.text));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

DialogWindow* BuildDialogWindow(const DialogTemplate& dialog, MessageReceiver& owner, QWidget* parent)
{
    auto* window = new DialogWindow(owner, parent, WindowFlagsOf(dialog), (dialog.style & WS_SYSMENU) != 0);
    window->setWindowTitle(ToQString(dialog.caption));
    window->setFont(DialogFont(dialog.fontName, dialog.pointSize, dialog.fontWeight, dialog.italic));
    // Must follow setFont, since the units are measured from the font the window then has.
    const DialogBaseUnits units = DialogBaseUnitsOf(window->font());
    window->setFixedSize(MapDialogRect(units, 0, 0, dialog.cx, dialog.cy).size());

    std::vector<QWidget*> tabStops;
    for (const ControlTemplate& control : dialog.controls) {
        QRect geometry = MapDialogRect(units, control.x, control.y, control.cx, control.cy);
        QWidget* widget = nullptr;
        // The switch has to yield a widget for each control, as the steps after it use the pointer
        // directly.
        switch (control.windowClass) {
        case ControlClass::Button:
            widget = MakeButton(control, *window);
            break;
        case ControlClass::Edit:
            widget = MakeEdit(control, *window);
            break;
        case ControlClass::Static:
            widget = MakeStatic(control, *window, geometry);
            break;
        }
        widget->setGeometry(geometry);
        widget->setProperty(kControlIdProperty, control.id);
        const bool takesFocus = control.windowClass != ControlClass::Static
            && (control.windowClass != ControlClass::Button || (control.style & BS_TYPEMASK) != BS_GROUPBOX);
        // Without WS_TABSTOP, edit fields and clickable buttons still take focus by mouse, while
        // labels and group boxes take none. DialogWindow::contextMenuEvent relies on this: it
        // counts a child with NoFocus as free area and opens the window menu there.
        widget->setFocusPolicy((control.style & WS_TABSTOP) ? Qt::StrongFocus
                : takesFocus                                ? Qt::ClickFocus
                                                            : Qt::NoFocus);
        if (control.style & WS_TABSTOP)
            tabStops.push_back(widget);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            const UINT id = static_cast<UINT>(control.id);
            // The captures are copies, because the lambda outlives this turn of the loop. With
            // window as the context object, the connection ends when the window does.
            QObject::connect(button, &QAbstractButton::clicked, window, [window, id, button] {
                window->Deliver(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            });
        }
        // Showing a child does not show its parent: a visible control appears once the window is
        // shown, and one hidden here stays hidden then.
        widget->setVisible((control.style & WS_VISIBLE) != 0);
    }
    // Links neighbours from front to back: stops A, B and C give A to B, then B to C. With fewer
    // than two there is nothing to link.
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1], tabStops[i]);
    return window;
}

DialogBaseUnits DialogBaseUnitsOf(const QWidget& window)
{
    return DialogBaseUnitsOf(window.font());
}
