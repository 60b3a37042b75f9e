/*
 * Builds the About box from its template and leaves message handling and data exchange to
 * `CDialog`.
 */
#include "AboutDialog.h"

#include "Resource.h"

CAboutDialog::CAboutDialog()
    : CDialog(IDD_ABOUT)
{ }

const MessageMap* CAboutDialog::GetThisMessageMap()
{
    static constexpr MessageMap map{&CDialog::GetThisMessageMap, {}};
    return &map;
}

void CAboutDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}
