// The command's Save As request, asked with the common file dialog.
#pragma once

#include "CreatePageCommand.h"

class CWnd;

/// Asks `request` with a `CFileDialog` in save mode owned by `owner`: its title, default name,
/// default extension, filter and flags. On OK the answer holds the file's bare name, and the
/// current directory is left at the chosen folder.
[[nodiscard]] SaveAsAnswer RunSaveAsDialog(const SaveAsRequest& request, CWnd& owner);
