/*
 * Gives a Qt line edit's length limit, otherwise 0.
 */
#include "CEdit.h"

#include <QLineEdit>

int CEdit::GetLimitText() const
{
    const auto* field = qobject_cast<const QLineEdit*>(GetSafeHwnd());
    return field ? field->maxLength() : 0;
}
