// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UserDialogs.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace vellora {

namespace {

// Puts Qt's dialogs behind IUserDialogs. Each call builds its dialog, blocks in a nested event
// loop until the user answers, and turns the answer into a plain value, with an empty optional or
// false for a cancelled one. The open and save dialogs differ only in their modes and share
// RunFileDialog, while the font dialog is assembled here from Qt's chooser and a colour button.
// Nothing is remembered between calls.
std::optional<QString> RunFileDialog(QFileDialog& Dialog, const QStringList& Filters, const QString& InitialName) {
    Dialog.setNameFilters(Filters);
    // An empty list has no first element to select.
    if (!Filters.isEmpty()) Dialog.selectNameFilter(Filters.first());
    if (!InitialName.isEmpty()) Dialog.selectFile(InitialName);
    // Accepting without a selected file counts as cancelled, which also keeps first() below off an
    // empty list.
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Dialog.selectedFiles().first();
}

void ShowColorSwatch(QPushButton& Button, const QColor& Color) {
    QPixmap Swatch(28, 14);
    Swatch.fill(Color);
    Button.setIcon(QIcon(Swatch));
}

// Qt's font dialog has no colour; this one puts Qt's font chooser and a colour
// button side by side, as the watermark's font carries a colour too.
std::optional<ChosenFont> RunFontDialog(QWidget* Parent, const ChosenFont& Initial) {
    QDialog Dialog(Parent);
    Dialog.setWindowTitle(QObject::tr("Font"));
    auto* Layout = new QVBoxLayout(&Dialog);
    auto* Chooser = new QFontDialog(Initial.Font, &Dialog);
    // A QFontDialog is a window of its own by default; this flag makes it an ordinary child that
    // the layout can place.
    Chooser->setWindowFlags(Qt::Widget);
    // Its own OK and Cancel are hidden, so only the outer button box ends the dialog.
    Chooser->setOption(QFontDialog::NoButtons);
    Layout->addWidget(Chooser);

    QColor Color = Initial.Color;
    auto* ColorRow = new QHBoxLayout;
    ColorRow->addWidget(new QLabel(QObject::tr("Colour:"), &Dialog));
    auto* ColorButton = new QPushButton(QObject::tr("Choose..."), &Dialog);
    ShowColorSwatch(*ColorButton, Color);
    // The lambda refers to local variables. That holds because clicks arrive only while exec()
    // below is running, before those variables go away.
    QObject::connect(ColorButton, &QPushButton::clicked, &Dialog, [&] {
        const QColor Picked = QColorDialog::getColor(Color, &Dialog);
        // A cancelled colour dialog returns an invalid colour; the earlier choice then stays.
        if (!Picked.isValid()) return;
        Color = Picked;
        ShowColorSwatch(*ColorButton, Color);
    });
    ColorRow->addWidget(ColorButton);
    ColorRow->addStretch();
    Layout->addLayout(ColorRow);

    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Layout->addWidget(Buttons);
    if (Dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The chooser is a child of Dialog and dies with it on return, so its font is copied out here.
    return ChosenFont{Chooser->currentFont(), Color};
}

class QtDialogs final : public IUserDialogs {
public:
    std::optional<QString> OpenFileName(QWidget* Parent, const QStringList& Filters,
                                        const QString& InitialName) override {
        QFileDialog Dialog(Parent);
        Dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Only a file that exists can be accepted here; saving uses AnyFile, so that a new name
        // can be typed.
        Dialog.setFileMode(QFileDialog::ExistingFile);
        return RunFileDialog(Dialog, Filters, InitialName);
    }
    std::optional<QString> SaveFileName(QWidget* Parent, const QStringList& Filters,
                                        const QString& InitialName) override {
        QFileDialog Dialog(Parent);
        Dialog.setAcceptMode(QFileDialog::AcceptSave);
        Dialog.setFileMode(QFileDialog::AnyFile);
        // The Convert command asks before replacing an existing file.
        Dialog.setOption(QFileDialog::DontConfirmOverwrite);
        return RunFileDialog(Dialog, Filters, InitialName);
    }
    bool Confirm(QWidget* Parent, const QString& Text, const QString& Caption) override {
        QMessageBox Box(QMessageBox::Question, Caption, Text, QMessageBox::Ok | QMessageBox::Cancel, Parent);
        // Pressing Enter at once answers Cancel.
        Box.setDefaultButton(QMessageBox::Cancel);
        // Closing the box without a button also gives false.
        return Box.exec() == QMessageBox::Ok;
    }
    void Error(QWidget* Parent, const QString& Text, const QString& Caption) override {
        QMessageBox::critical(Parent, Caption, Text);
    }
    void Information(QWidget* Parent, const QString& Text, const QString& Caption) override {
        QMessageBox::information(Parent, Caption, Text);
    }
    std::optional<ChosenFont> ChooseFont(QWidget* Parent, const ChosenFont& Initial) override {
        return RunFontDialog(Parent, Initial);
    }
};

} // namespace

IUserDialogs& QtUserDialogs() {
    // Built on the first call and shared by all callers until the program ends, so the reference
    // may be kept.
    static QtDialogs Dialogs;
    return Dialogs;
}

} // namespace vellora
