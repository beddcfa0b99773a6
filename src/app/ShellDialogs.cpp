// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ShellDialogs.h"

#include <QFileInfo>
#include <QLineEdit>

#include "app/SourceKinds.h"
#include "platform/system/Shell.h"

namespace vellora {

// Joins the dialog interface to line edits and standard strings. The browse functions convert the
// filter, show the dialog and write to the edit only when a name comes back, so cancelling leaves
// it as it was.
QStringList NameFilters(const std::string& Filter) {
    const QStringList Parts = QString::fromStdString(Filter).split(QLatin1Char('|'));
    QStringList Filters;
    // Parts come in pairs of label and patterns: "Text|*.a;*.b" becomes "Text (*.a *.b)". A last
    // label without patterns is dropped.
    for (int I = 0; I + 1 < Parts.size(); I += 2) {
        QString Patterns = Parts[I + 1];
        Patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        Filters << Parts[I] + " (" + Patterns + ")";
    }
    return Filters;
}

bool BrowseForOpenFile(IUserDialogs& Dialogs, QLineEdit& Edit, const std::string& Filter) {
    const auto Chosen = Dialogs.OpenFileName(Edit.window(), NameFilters(Filter), Edit.text());
    if (!Chosen) return false;
    Edit.setText(*Chosen);
    return true;
}

bool BrowseForSaveFile(IUserDialogs& Dialogs, QLineEdit& Edit, const std::string& Filter,
                       const std::string& DefaultExt) {
    const QFileInfo Current(Edit.text());
    // Only a name of an existing file is offered as the start; otherwise the dialog gets an empty
    // one.
    const QString Initial = !Edit.text().isEmpty() && Current.isFile() ? Edit.text() : QString();
    const auto Chosen = Dialogs.SaveFileName(Edit.window(), NameFilters(Filter), Initial);
    if (!Chosen) return false;
    Edit.setText(*Chosen);
    // Applies even when the chosen name already has an extension; an empty DefaultExt keeps the
    // name as chosen.
    if (!DefaultExt.empty()) Edit.setText(QString::fromStdString(ChangeFileExt(Chosen->toStdString(), DefaultExt)));
    return true;
}

bool ConfirmBox(IUserDialogs& Dialogs, QWidget* Parent, const std::string& Text, const std::string& Caption) {
    return Dialogs.Confirm(Parent, QString::fromStdString(Text), QString::fromStdString(Caption));
}

int ReportShellOpen(IUserDialogs& Dialogs, QWidget* Parent, int Code, const std::string& Target) {
    // Codes above 32 mean success and show nothing; 32 itself still brings the error box.
    if (Code > 32) return Code;
    const ShellOpenMessage Message = ShellOpenError(Code, Target);
    Dialogs.Error(Parent, QString::fromStdString(Message.Text), QString::fromStdString(Message.Caption));
    return Code;
}

} // namespace vellora
