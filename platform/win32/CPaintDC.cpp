/*
 * Ties BeginPaint and EndPaint to the object's lifetime; without a window neither is called and
 * DrawIcon gives FALSE.
 */
#include "CPaintDC.h"

#include "CWnd.h"

BOOL CDC::DrawIcon(int x, int y, HICON icon)
{
    return m_hDC && icon ? ::DrawIcon(m_hDC, x, y, icon) : FALSE;
}

CPaintDC::CPaintDC(CWnd* window)
    : m_hWnd(window ? window->GetSafeHwnd() : nullptr)
{
    if (m_hWnd)
        m_hDC = BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    if (m_hWnd)
        EndPaint(m_hWnd, &m_ps);
}
