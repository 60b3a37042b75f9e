/*
 * Runs the main dialog: the message map routes window messages and the button click to the
 * handlers, and the data exchange binds the three controls to their members. Control texts are
 * read only when a page is asked for, then passed with a temporary host to the create-page
 * command, which does the rest.
 */
#include "DemoDialog.h"

#include "AboutDialog.h"
#include "CMenu.h"
#include "CPaintDC.h"
#include "CWinApp.h"
#include "CreatePageCommand.h"
#include "DialogPageHost.h"
#include "Resource.h"
#include "SystemMetrics.h"

CDemoDialog::CDemoDialog(CWnd* pParent)
    : CDialog(IDD_DEMO, pParent)
    , m_hIcon(AfxGetApp()->LoadIcon(IDI_MAIN))
{ }

const MessageMap* CDemoDialog::GetThisMessageMap()
{
    static constexpr MessageMapEntry entries[] = {
        OnWmSysCommand<&CDemoDialog::OnSysCommand>(),
        OnWmPaint<&CDemoDialog::OnPaint>(),
        OnWmQueryDragIcon<&CDemoDialog::OnQueryDragIcon>(),
        OnBnClicked<IDC_CREATE_PAGE, &CDemoDialog::OnCreatePage>(),
    };
    // Chains to the table of CDialog, so messages without an entry here are looked up there.
    static constexpr MessageMap map{&CDialog::GetThisMessageMap, entries};
    return &map;
}

void CDemoDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SCROLL_TEXT, m_checkScrollText);
    DDX_Control(pDX, IDC_ROWS, m_editRows);
    DDX_Control(pDX, IDC_COLUMNS, m_editColumns);
}

BOOL CDemoDialog::OnInitDialog()
{
    // Must come first: the base call runs the data exchange that binds the edit fields, which the
    // presets below write to.
    CDialog::OnInitDialog();

    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUT_ITEM);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_SHOWABOUT, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_editColumns.SetWindowText("5");
    m_editRows.SetWindowText("20");
    return TRUE;
}

void CDemoDialog::OnSysCommand(UINT nID, LPARAM)
{
    // The low four bits of a system command are reserved for the system, so they are masked off
    // before comparing.
    if ((nID & 0xFFF0u) == IDM_SHOWABOUT) {
        CAboutDialog dlgAbout;
        dlgAbout.DoModal();
    } else {
        Default();
    }
}

void CDemoDialog::OnPaint()
{
    // Exactly one branch paints: the default handling, or the CPaintDC below, whose construction
    // also validates the window so that WM_PAINT does not repeat.
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    // Adding 1 rounds an odd remainder up: a width of 37 with a 32-pixel icon gives (37 - 32 + 1)
    // / 2 = 3.
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CDemoDialog::OnQueryDragIcon()
{
    return m_hIcon;
}

void CDemoDialog::OnCreatePage()
{
    CString columnText;
    CString rowText;
    m_editColumns.GetWindowText(columnText);
    m_editRows.GetWindowText(rowText);
    DialogPageHost host(*this, m_checkScrollText);
    // The outcome can be dropped, because the command has already reported failures through the
    // host.
    RunCreatePage(columnText, rowText, host);
}
