// The demo's resources as data, registered when this file is linked in.
#include "DemoResources.h"

#include "Resource.h"
#include "WindowMessages.h"
#include "WindowStyles.h"

namespace {

// In hexadecimal 0x0409, the number that the version block repeats in its table name and
// translation.
constexpr LANGID kEnglishUnitedStates = 1033;
constexpr LANGID kGermanGermany = 1031;

constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
constexpr DWORD kNumberField = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL;
// Pins the combined bits to their Windows values, so that a wrong flag constant stops the build.
// For the number field, 0x50000000 is child and visible, 0x00810000 border and tab stop, 0x2080
// digits only and sideways scrolling.
static_assert(kStatic == 0x50020000 && kNumberField == 0x50812080);

// The four numbers of an entry are x, y, width and height, within the dialog's 169 by 87. The
// group box spans 16 to 99 across and 8 to 75 down, and so frames the fields, their labels, the
// check box and "Create Html". Entries with IDC_STATIC share one number and cannot be told apart
// by it.
constexpr ControlTemplate kDemoControls[] = {
    {ControlClass::Button, IDOK, "OK", 104, 60, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {ControlClass::Edit, IDC_COLUMNS, "", 29, 28, 20, 14, kNumberField},
    {ControlClass::Edit, IDC_ROWS, "", 71, 28, 20, 14, kNumberField},
    {ControlClass::Static, IDC_STATIC, "Columns", 27, 15, 28, 8, kStatic},
    {ControlClass::Static, IDC_STATIC, "Rows", 72, 15, 19, 8, kStatic},
    {ControlClass::Button, IDC_CREATE_PAGE, "Create Html", 35, 57, 50, 14,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    {ControlClass::Button, IDC_STATIC, "", 16, 8, 83, 67, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
    {ControlClass::Static, IDC_STATIC, "Columns are limited, only for this demo, to 5!", 102, 14, 57, 39, kStatic},
    {ControlClass::Button, IDC_SCROLL_TEXT, "Insert Scrolltext", 28, 46, 64, 10,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
};
// These lines repeat flag combinations written out in the table, so an entry given another style
// needs its line here changed too. The button kinds differ in the low bits: 0 push, 1 default, 3
// check box, 7 group box.
static_assert((WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON) == 0x50010001);
static_assert((WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON) == 0x50010000);
static_assert((WS_CHILD | WS_VISIBLE | BS_GROUPBOX) == 0x50000007);
static_assert((WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX) == 0x50010003);

// Font weight, italic, character set and help number belong to the extended template format, so
// they are set here and left out of the About box, which uses the older one. DS_SETFONT says that
// the template names a font.
constexpr DialogTemplate kDemoDialog{
    .extended = true,
    .caption = "Quorvel Demo",
    .x = 0,
    .y = 0,
    .cx = 169,
    .cy = 87,
    .fontName = "MS Sans Serif",
    .pointSize = 8,
    .fontWeight = 0,
    .italic = false,
    .charset = 1,
    .style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .exStyle = WS_EX_APPWINDOW,
    .helpId = 0,
    .controls = kDemoControls,
};
static_assert(kDemoDialog.style == 0x90C800C0 && kDemoDialog.exStyle == 0x00040000);

// The icon control carries a resource number in place of a text; it has to match the entry in
// kIcons. SS_NOPREFIX shows an ampersand in the version line as written, where it would otherwise
// underline the next letter.
constexpr ControlTemplate kAboutControls[] = {
    {ControlClass::Static, IDC_STATIC, TemplateText::Ordinal(IDI_MAIN), 11, 17, 20, 20,
        WS_CHILD | WS_VISIBLE | SS_ICON},
    {ControlClass::Static, IDC_STATIC, "Quorvel Version 1.0", 40, 10, 119, 8,
        WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOPREFIX},
    {ControlClass::Static, IDC_STATIC, kCopyrightNotice, 40, 25, 119, 8, WS_CHILD | WS_VISIBLE | WS_GROUP},
    {ControlClass::Button, IDOK, "OK", 178, 7, 50, 14,
        WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
};
static_assert((WS_CHILD | WS_VISIBLE | SS_ICON) == 0x50000003);
static_assert((WS_CHILD | WS_VISIBLE | WS_GROUP | SS_NOPREFIX) == 0x50020080);
static_assert((WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON) == 0x50030001);

constexpr DialogTemplate kAboutDialog{
    .extended = false,
    .caption = "About Quorvel",
    .x = 0,
    .y = 0,
    .cx = 235,
    .cy = 55,
    .fontName = "MS Sans Serif",
    .pointSize = 8,
    .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
    .controls = kAboutControls,
};
// Differs from the demo dialog's style by 0x10000000, as WS_VISIBLE is not among these flags.
static_assert(kAboutDialog.style == 0x80C800C0);

constexpr DialogResource kDialogs[] = {
    {IDD_ABOUT, kEnglishUnitedStates, kAboutDialog},
    {IDD_DEMO, kEnglishUnitedStates, kDemoDialog},
};

// The ampersand marks A as the item's access key.
constexpr StringResource kStrings[] = {
    {IDS_ABOUT_ITEM, kEnglishUnitedStates, "&About Quorvel..."},
};

// Two images of the standard 16 colours with a transparency mask.
constexpr IconImage kMainIconImages[] = {
    {1, 32, ":/quorvel/quorvel-32.xpm"},
    {2, 16, ":/quorvel/quorvel-16.xpm"},
};

// The icon is listed under German, while the dialogs and the string are under US English, so one
// language does not cover the whole module.
constexpr IconResource kIcons[] = {
    {IDI_MAIN, kGermanGermany, kMainIconImages},
};

// The version is written here as text and in kVersion as numbers; a new version has to be entered
// in both.
constexpr VersionString kVersionStrings[] = {
    {"CompanyName", ""},
    {"FileDescription", "Quorvel MFC Application"},
    {"FileVersion", "1, 0, 0, 1"},
    {"InternalName", "Quorvel"},
    {"LegalCopyright", kCopyrightNotice},
    {"LegalTrademarks", ""},
    {"OriginalFilename", "Quorvel.EXE"},
    {"ProductName", "Quorvel Application"},
    {"ProductVersion", "1, 0, 0, 1"},
};

// The table name is the translation pair in hexadecimal, language 0409 followed by code page 04B0,
// so the two have to change together.
constexpr VersionInfo kVersion{
    .fileVersion = {1, 0, 0, 1},
    .productVersion = {1, 0, 0, 1},
    .fileFlagsMask = 0x3F,
    .fileFlags = 0,
    .fileOs = VOS__WINDOWS32,
    .fileType = VFT_APP,
    .fileSubtype = 0,
    .fileDate = {0, 0},
    .stringTableName = "040904B0",
    .strings = kVersionStrings,
    .translation = {0x0409, 0x04B0},
};

constexpr ResourceModule kModule{kDialogs, kStrings, kIcons, &kVersion};

// Its constructor runs during start-up. kModule is constexpr and therefore complete before that,
// whatever order the files are initialised in.
const ResourceRegistration kRegistration(kModule);

}  // namespace

const ResourceModule& DemoResources()
{
    // The same object that was registered above; it lasts for the whole run.
    return kModule;
}
