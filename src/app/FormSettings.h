// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

#include <string>

#include "app/settings/SettingsDocument.h"

class QFont;
class QWidget;

namespace vellora {

class IUserDialogs;

// The settings file over the application's forms: each form's controls are walked
// in order and saved by name with the value of one property; a control is saved
// when it is one of these kinds (the first that fits):
//   combo box   "items"     its item index and items
//   line edit   "Text"      its text
//   radio group "itemindex" its ItemIndex
//   check box   "checked"   "True" or "False"
//   spin box    "Value"     its value
// Other controls (labels, buttons, the quality slider) are not saved. A form whose
// width can change adds a last line "<form>,Width,<pixels>"; restoring it resizes the
// form within its limits, and a file without it leaves the designed width. Buttons whose
// "Tag" property is 89 keep their font. Restoring sets the same properties through
// Qt's property system, so their change signals fire as a user's change would.

// The records of one form (its objectName is its name in the file).
class TOrvSaveSet {
public:
    explicit TOrvSaveSet(const QWidget& Form);
    const FormRecords& Records() const { return Records_; }

private:
    FormRecords Records_;
};

// The whole file for Forms, in their order.
class TOrvAppSaveSet {
public:
    explicit TOrvAppSaveSet(const QList<QWidget*>& Forms);
    const std::string& Bytes() const { return Out_.Bytes(); }

private:
    TOrvWriteStream Out_;
};

// Restores one form's controls and button fonts.
class TOrvGetSet final : public ISettingsForm {
public:
    explicit TOrvGetSet(QWidget& Form) : Form_(Form) {}
    // Throws ESettingsError for a value its property cannot take.
    void ApplyControl(const ControlLine& Line) override;
    bool HasFontButton(const std::string& Name) override;
    void ApplyFont(const std::string& Name, const TFontRecord& Font) override;

private:
    QWidget& Form_;
};

// Restores Forms, found by name, from the bytes of a settings file.
class TOrvAppGetSet final : public ISettingsForms {
public:
    explicit TOrvAppGetSet(const QList<QWidget*>& Forms) : Forms_(Forms) {}
    ISettingsForm* FindForm(const std::string& Name) override;
    // Throws ESettingsError when the bytes end early or hold a wrong value; what was
    // restored before stays.
    void Restore(const std::string& Bytes);

private:
    QList<QWidget*> Forms_;
    std::unique_ptr<TOrvGetSet> Current_;
};

// A font as LOGFONTA takes it (sizes at 96 pixels per inch), and back.
TFontRecord FontRecordOf(const QFont& Font, std::uint32_t ColorNumber);
QFont FontOf(const TLogFontA& LogFont);

// Restores Forms from the file at Path; a missing file restores nothing. A file that
// cannot be read to its end shows an error box naming it and the cause, keeping what
// was restored before.
void LoadSettings(const QList<QWidget*>& Forms, const std::string& Path, IUserDialogs& Dialogs, QWidget* Parent);
// Saves Forms to Path in one step; on failure shows an error box and the previous
// file stays as it was. Returns whether it was saved.
bool SaveSettings(const QList<QWidget*>& Forms, const std::string& Path, IUserDialogs& Dialogs, QWidget* Parent);

} // namespace vellora
