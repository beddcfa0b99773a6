// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <string>

#include "app/UserDialogs.h"

class QLineEdit;
class QWidget;

namespace vellora {

// Filter, made of description|pattern pairs all joined by '|', as Qt name filters
// ("*.doc|*.doc" gives "*.doc (*.doc)"); ';' separates patterns within a pair.
QStringList NameFilters(const std::string& Filter);

// An open-file dialog starting at Edit's text; on OK Edit receives the chosen path
// and the result is true, otherwise Edit is unchanged and the result false.
bool BrowseForOpenFile(IUserDialogs& Dialogs, QLineEdit& Edit, const std::string& Filter);

// A save-file dialog starting at Edit's text only when that names an existing file.
// On OK Edit receives the chosen path with its extension replaced by DefaultExt
// (when not empty). Replacing an existing file is asked about when converting.
bool BrowseForSaveFile(IUserDialogs& Dialogs, QLineEdit& Edit, const std::string& Filter,
                       const std::string& DefaultExt);

// OK/Cancel question with Cancel as default; true only for OK.
bool ConfirmBox(IUserDialogs& Dialogs, QWidget* Parent, const std::string& Text, const std::string& Caption);

// After ShellOpen: for a failure code (32 or below) shows the error box with the text
// and caption ShellOpenError gives for it. Returns Code.
int ReportShellOpen(IUserDialogs& Dialogs, QWidget* Parent, int Code, const std::string& Target);

} // namespace vellora
