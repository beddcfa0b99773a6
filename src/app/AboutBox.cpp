// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/AppInfo.h"
#include "app/ToolIcons.h"
#include "platform/system/FileVersion.h"

namespace vellora {

// Builds the whole box in its constructor: the program icon beside a rich text label, with an OK
// button below that closes the dialog. The widgets are children of the dialog and the inner layout
// is handed to the outer one, so Qt deletes them all with the box.
TFrmAboutBox::TFrmAboutBox(QWidget* Parent) : QDialog(Parent) {
    setObjectName("FrmAboutBox");
    setWindowTitle("About");
    auto* Layout = new QVBoxLayout(this);
    auto* Top = new QHBoxLayout;
    auto* ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setPixmap(ApplicationIcon().pixmap(64, 64));
    Top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    auto* Text = new QLabel(this);
    Text->setObjectName("ProductName");
    Text->setTextFormat(Qt::RichText);
    // The label opens a clicked link in the desktop's browser itself; without this a click would
    // only emit a signal.
    Text->setOpenExternalLinks(true);
    // The four values are put in by one arg call, so a percent sign inside a value is not taken
    // for a place marker. %3 stands twice, as link address and as link text.
    Text->setText(QString("<b style='font-size:14pt'>%1</b><br>Version %2<br><br>"
                          "Turns Word documents, presentations and pictures into PDF files.<br>"
                          "Documents and presentations are laid out by LibreOffice.<br><br>"
                          "Free software: you may pass it on and change it under the terms of the<br>"
                          "<a href='%4'>GNU General Public License</a>, version 3 or any later version "
                          "(GPL-3.0-or-later).<br>It comes with no warranty.<br><br>"
                          "<a href='%3'>%3</a>")
                      .arg(ApplicationTitle, QString::fromStdString(ProgramFileVersion()), HomePage,
                           "https://www.gnu.org/licenses/gpl-3.0.html"));
    Top->addWidget(Text, 1);
    Layout->addLayout(Top);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    Buttons->setObjectName("OKButton");
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    Layout->addWidget(Buttons);
}

} // namespace vellora
