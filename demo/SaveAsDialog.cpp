/*
 * Translates a request into a modal file dialog and its result into an answer.
 */
#include "SaveAsDialog.h"

#include "CFileDialog.h"
#include "WindowMessages.h"

SaveAsAnswer RunSaveAsDialog(const SaveAsRequest& request, CWnd& owner)
{
    CFileDialog dialog(FALSE, request.defaultExtension.GetString(), request.defaultName.GetString(), request.flags,
        request.filter.GetString(), &owner);
    // Only the pointer is stored, so the request must outlive DoModal.
    dialog.m_ofn.lpstrTitle = request.title.GetString();
    // Cancelling and failing both give the default answer, with confirmed false.
    if (dialog.DoModal() != IDOK)
        return {};
    return {true, dialog.GetFileName()};
}
