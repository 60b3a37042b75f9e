/*
 * Takes both icon dimensions from the style's single large-icon size, or 32 without a style.
 */
#include "SystemMetrics.h"

#include <QApplication>
#include <QStyle>

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXICON:
    case SM_CYICON:
        return QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize) : 32;
    default:
        return 0;
    }
}
