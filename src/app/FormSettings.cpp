// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FormSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/AppInfo.h"
#include "app/RadioGroup.h"
#include "app/UserDialogs.h"
#include "app/WatermarkDialog.h"
#include "app/settings/SettingsErrors.h"
#include "app/settings/SettingsFile.h"

namespace vellora {

namespace {

// Turns the controls and font buttons of forms into settings records, and puts such records back.
// For saving, TOrvSaveSet collects one form and TOrvAppSaveSet writes the collected forms as one
// string of bytes. For loading, ReadSettingsDocument finds a form through TOrvAppGetSet, and
// TOrvGetSet applies the lines and fonts to it. Both directions rely on SavedPropertyOf for which
// controls are kept and under what property name, so a change there changes the file format.
// Errors travel as ESettingsError up to LoadSettings and SaveSettings, which show them to the
// user.
constexpr int FontTag = 89;
constexpr char ItemsProperty[] = "items";
// A form that can change its width keeps it under its own name; a program that does
// not know the line finds no control of that name and passes over it.
constexpr char WidthProperty[] = "Width";

// A fixed width is one whose minimum and maximum are equal, which is how Qt stores it.
bool ChangesWidth(const QWidget& Form) {
    return Form.minimumWidth() != Form.maximumWidth();
}

// The property a control is saved by: its name in the file and in Qt.
struct SavedProperty {
    const char* FileName;
    const char* QtName;
};

// A combo box has no single Qt property to save, so its QtName is null: callers must handle combo
// boxes before they use that field. Controls of other types give no value and are walked for their
// children instead.
std::optional<SavedProperty> SavedPropertyOf(const QWidget& Control) {
    if (qobject_cast<const QComboBox*>(&Control)) return SavedProperty{ItemsProperty, nullptr};
    if (qobject_cast<const QLineEdit*>(&Control)) return SavedProperty{"Text", "text"};
    if (qobject_cast<const TRadioGroup*>(&Control)) return SavedProperty{"itemindex", "ItemIndex"};
    if (qobject_cast<const QCheckBox*>(&Control)) return SavedProperty{"checked", "checked"};
    if (qobject_cast<const QSpinBox*>(&Control)) return SavedProperty{"Value", "value"};
    return std::nullopt;
}

// Our own controls carry names; Qt's inner parts are unnamed or named "qt_...".
bool IsNamed(const QObject& Object) {
    return !Object.objectName().isEmpty() && !Object.objectName().startsWith("qt_");
}

std::string ValueText(const QVariant& Value) {
    // QVariant would spell these in lower case, while the file holds "True" and "False".
    if (Value.typeId() == QMetaType::Bool) return Value.toBool() ? "True" : "False";
    return Value.toString().toStdString();
}

ControlLine LineOf(const QWidget& Control, const SavedProperty& Property) {
    const std::string Name = Control.objectName().toStdString();
    if (const auto* Combo = qobject_cast<const QComboBox*>(&Control)) {
        ComboItems Items;
        // This is -1 when nothing is selected, and is saved as such.
        Items.ItemIndex = Combo->currentIndex();
        for (int I = 0; I < Combo->count(); ++I) Items.Items.push_back(Combo->itemText(I).toStdString());
        return {Name, Property.FileName, FormatComboItems(Items)};
    }
    return {Name, Property.FileName, ValueText(Control.property(Property.QtName))};
}

// The child widgets of Parent in the order they were made. A stack of pages raises
// the page it shows, which moves it last among its siblings; its pages are taken in
// their own order instead, so the file does not depend on the page last shown.
QList<const QWidget*> ChildWidgets(const QWidget& Parent) {
    QList<const QWidget*> Children;
    if (const auto* Stack = qobject_cast<const QStackedWidget*>(&Parent)) {
        for (int I = 0; I < Stack->count(); ++I) Children << Stack->widget(I);
        return Children;
    }
    for (const QObject* Child : Parent.children())
        if (const auto* Control = qobject_cast<const QWidget*>(Child)) Children << Control;
    return Children;
}

// Depth first in the order the controls were made; a saved control's own parts
// (a spin box's edit) are not walked.
void WalkControls(const QWidget& Parent, std::vector<ControlLine>& Lines) {
    for (const QWidget* Control : ChildWidgets(Parent)) {
        // A dialog may be a child of the window in Qt's tree, but its controls do not belong to
        // this form's records.
        if (Control->isWindow()) continue;
        if (const auto Property = SavedPropertyOf(*Control)) {
            if (IsNamed(*Control)) Lines.push_back(LineOf(*Control, *Property));
            continue;
        }
        WalkControls(*Control, Lines);
    }
}

bool HasFontTag(const QWidget& Control) {
    // A button without the property gives an invalid value, which reads as 0 and so does not
    // match.
    return Control.property("Tag").toInt() == FontTag;
}

bool SameName(const std::string& A, const char* B) {
    return QString::fromStdString(A).compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

// round(A * B / C) with halves away from zero, as MulDiv computes it.
int MulDiv(std::int64_t A, std::int64_t B, std::int64_t C) {
    // C must be positive. The product is formed in 64 bits, so a 32-bit height times 72 cannot
    // overflow. For -11, 72 and 96 it is -792; less the half of 48 that is -840, and division cuts
    // toward zero to -8.
    const std::int64_t Product = A * B;
    const std::int64_t Half = C / 2;
    return static_cast<int>(Product >= 0 ? (Product + Half) / C : (Product - Half) / C);
}

// Converts the text by the type the Qt property declares and not by how the text looks, so "12"
// stays text for an edit. It throws before anything is written, and the control then keeps its
// value.
QVariant ConvertValue(const QMetaProperty& Property, const ControlLine& Line) {
    switch (Property.typeId()) {
    case QMetaType::Int: {
        const auto Number = ParseInteger(Line.Value);
        if (!Number)
            throw ESettingsError("\"" + Line.Value + "\" is not a whole number, as " + Line.Control + " needs");
        return *Number;
    }
    case QMetaType::Bool:
        if (SameName(Line.Value, "True")) return true;
        if (SameName(Line.Value, "False")) return false;
        throw ESettingsError("\"" + Line.Value + "\" is neither True nor False, as " + Line.Control + " needs");
    default: return QString::fromStdString(Line.Value);
    }
}

} // namespace

TFontRecord FontRecordOf(const QFont& Font, std::uint32_t ColorNumber) {
    TFontRecord Record;
    Record.Color = ColorNumber;
    TLogFontA& F = Record.LogFont;
    // A negative height means character height in pixels, here at 96 to the inch: 8 points give
    // 10.67 and are stored as -11, which FontOf turns back into 8. A font sized in pixels reports
    // a point size of -1, so its pixel size is taken directly.
    F.Height = Font.pointSizeF() > 0 ? -static_cast<std::int32_t>(std::lround(Font.pointSizeF() * 96 / 72))
                                     : -static_cast<std::int32_t>(Font.pixelSize());
    F.Weight = Font.weight();
    F.Italic = Font.italic() ? 1 : 0;
    F.Underline = Font.underline() ? 1 : 0;
    F.StrikeOut = Font.strikeOut() ? 1 : 0;
    F.SetFace(Font.family().toStdString());
    return Record;
}

QFont FontOf(const TLogFontA& LogFont) {
    QFont Font(QString::fromUtf8(LogFont.Face().c_str()));
    // A height of 0 means the default size; its sign only tells cell from character.
    const int Points = LogFont.Height == 0 ? 8 : std::abs(MulDiv(LogFont.Height, 72, 96));
    // Qt refuses a point size of 0 or less, and a damaged file could ask for an enormous one.
    Font.setPointSize(std::clamp(Points, 1, 1000));
    // A weight of 0 leaves the choice open and becomes 400, the normal weight. The rest is held to
    // 1 to 1000, the range Qt accepts.
    Font.setWeight(
        static_cast<QFont::Weight>(std::clamp<std::int32_t>(LogFont.Weight == 0 ? 400 : LogFont.Weight, 1, 1000)));
    Font.setItalic(LogFont.Italic != 0);
    Font.setUnderline(LogFont.Underline != 0);
    Font.setStrikeOut(LogFont.StrikeOut != 0);
    return Font;
}

// Collects everything at construction, so the records are a snapshot. The form's own width follows
// its controls, and the font buttons are kept in a list apart.
TOrvSaveSet::TOrvSaveSet(const QWidget& Form) {
    Records_.Name = Form.objectName().toStdString();
    WalkControls(Form, Records_.Controls);
    if (ChangesWidth(Form)) Records_.Controls.push_back({Records_.Name, WidthProperty, std::to_string(Form.width())});
    for (const QPushButton* Button : Form.findChildren<QPushButton*>())
        if (HasFontTag(*Button) && IsNamed(*Button))
            Records_.Fonts.emplace_back(Button->objectName().toStdString(),
                                        FontRecordOf(Button->font(), ButtonFontColor(*Button)));
}

// Null forms and forms without a name are left out: loading finds a form by its name.
TOrvAppSaveSet::TOrvAppSaveSet(const QList<QWidget*>& Forms) {
    std::vector<FormRecords> Records;
    for (const QWidget* Form : Forms)
        if (Form && IsNamed(*Form)) Records.push_back(TOrvSaveSet(*Form).Records());
    WriteSettingsDocument(Out_, Records);
}

// Applies one line, and passes over what this form does not know: a missing control, a type that
// is not saved or another property name. Only a value that cannot be read for a known property
// raises an error.
void TOrvGetSet::ApplyControl(const ControlLine& Line) {
    // findChild searches below the form and does not return the form itself, so its own line has
    // to be handled first.
    if (Line.Control == Form_.objectName().toStdString()) {
        if (!SameName(Line.Property, WidthProperty) || !ChangesWidth(Form_)) return;
        const auto Width = ParseInteger(Line.Value);
        if (!Width) throw ESettingsError("\"" + Line.Value + "\" is not a whole number, as " + Line.Control + " needs");
        // A file from a wider screen does not push the window past this one's edge.
        int Widest = Form_.maximumWidth();
        if (const QScreen* Screen = Form_.screen()) Widest = std::min(Widest, Screen->availableGeometry().width());
        // The upper limit is raised to the minimum where the screen is narrower, because clamp
        // needs its limits in order. With a minimum of 600, a saved 1920 becomes 1366 on a screen
        // 1366 wide, and 600 on one 500 wide.
        Form_.resize(std::clamp(*Width, Form_.minimumWidth(), std::max(Widest, Form_.minimumWidth())), Form_.height());
        return;
    }
    QWidget* Control = Form_.findChild<QWidget*>(QString::fromStdString(Line.Control));
    if (!Control || Control->isWindow()) return;
    const auto Saved = SavedPropertyOf(*Control);
    if (!Saved) return;
    if (auto* Combo = qobject_cast<QComboBox*>(Control)) {
        if (!SameName(Line.Property, ItemsProperty)) return;
        const ComboItems Items = ParseComboItems(Line.Value);
        Combo->clear();
        for (const auto& Item : Items.Items) Combo->addItem(QString::fromStdString(Item));
        // Set after the items are in, since adding the first item to an empty combo box selects
        // it. With three items 0 to 2 are kept; any other index, 3 for instance, leaves nothing
        // selected.
        Combo->setCurrentIndex(Items.ItemIndex >= 0 && Items.ItemIndex < Combo->count() ? Items.ItemIndex : -1);
        return;
    }
    if (!SameName(Line.Property, Saved->FileName)) return;
    const QMetaObject& Meta = *Control->metaObject();
    const QMetaProperty Property = Meta.property(Meta.indexOfProperty(Saved->QtName));
    Property.write(Control, ConvertValue(Property, Line));
}

bool TOrvGetSet::HasFontButton(const std::string& Name) {
    auto* Button = Form_.findChild<QPushButton*>(QString::fromStdString(Name));
    return Button && HasFontTag(*Button);
}

// A name with no matching button is ignored.
void TOrvGetSet::ApplyFont(const std::string& Name, const TFontRecord& Font) {
    if (auto* Button = Form_.findChild<QPushButton*>(QString::fromStdString(Name)))
        SetButtonFont(*Button, FontOf(Font.LogFont), Font.Color);
}

// The match is exact, including case. The adapter returned belongs to this object and lives until
// another form is found, which replaces it, so the pointer must not be kept beyond that.
ISettingsForm* TOrvAppGetSet::FindForm(const std::string& Name) {
    for (QWidget* Form : Forms_) {
        if (Form && Form->objectName().toStdString() == Name) {
            Current_ = std::make_unique<TOrvGetSet>(*Form);
            return Current_.get();
        }
    }
    return nullptr;
}

void TOrvAppGetSet::Restore(const std::string& Bytes) {
    TOrvReadStream In(Bytes);
    ReadSettingsDocument(In, *this);
}

// Reading the file and applying it are tried separately, since they fail differently. If the file
// cannot be read, the forms are untouched. If its content is broken, the lines before the fault
// have already been applied and stay, which is why the message says it was not read to the end.
void LoadSettings(const QList<QWidget*>& Forms, const std::string& Path, IUserDialogs& Dialogs, QWidget* Parent) {
    std::optional<std::string> Bytes;
    try {
        Bytes = ReadSettingsFile(Path);
    } catch (const ESettingsError& E) {
        Dialogs.Error(Parent, QString::fromUtf8(E.what()), ApplicationTitle);
        return;
    }
    // No bytes and no error: the forms keep the values they have, and the user is told nothing.
    if (!Bytes) return;
    try {
        TOrvAppGetSet(Forms).Restore(*Bytes);
    } catch (const ESettingsError& E) {
        Dialogs.Error(
            Parent, QString::fromStdString("The settings file " + Path + " was not read to the end: " + E.what() + "."),
            ApplicationTitle);
    }
}

bool SaveSettings(const QList<QWidget*>& Forms, const std::string& Path, IUserDialogs& Dialogs, QWidget* Parent) {
    try {
        // The bytes are complete before SaveSettingsFile is called, so a failure while collecting
        // them does not reach the file.
        SaveSettingsFile(Path, TOrvAppSaveSet(Forms).Bytes());
        return true;
    } catch (const ESettingsError& E) {
        Dialogs.Error(Parent, QString::fromUtf8(E.what()), ApplicationTitle);
        return false;
    }
}

} // namespace vellora
