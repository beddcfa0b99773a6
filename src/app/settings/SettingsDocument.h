// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/settings/ControlLine.h"
#include "app/settings/SettingsRecords.h"

namespace vellora {

// The order of the settings file, as string records unless said otherwise:
//   for every form: "****************************" (28), the form's name, one
//   control line per saved control, "------------------" (18), then for every
//   button whose font is kept: its name and a font record, and "------------------"
//   again; finally "|||||||||||||||||||||" (21).
inline constexpr char FormMark[] = "****************************";
inline constexpr char SectionEnd[] = "------------------";
inline constexpr char FileEnd[] = "|||||||||||||||||||||";

// What one form contributes to the file.
struct FormRecords {
    std::string Name;
    std::vector<ControlLine> Controls;
    std::vector<std::pair<std::string, std::optional<TFontRecord>>> Fonts;
};

void WriteSettingsDocument(TOrvWriteStream& Out, const std::vector<FormRecords>& Forms);

// One form being restored.
class ISettingsForm {
public:
    virtual ~ISettingsForm() = default;
    // Applies a saved control; a control the form lacks is ignored. May throw an
    // ESettingsError (a value of the wrong type), which ends the reading.
    virtual void ApplyControl(const ControlLine& Line) = 0;
    // Whether the form has a button of that name whose font is kept.
    virtual bool HasFontButton(const std::string& Name) = 0;
    virtual void ApplyFont(const std::string& Name, const TFontRecord& Font) = 0;
};

// The forms the file may name.
class ISettingsForms {
public:
    virtual ~ISettingsForms() = default;
    // The form of that name, or null, which ends the reading.
    virtual ISettingsForm* FindForm(const std::string& Name) = 0;
};

// Restores Forms from In, record by record, so that what comes before a fault stays
// applied. Ends at the closing record or at a form name no form has; throws
// ESettingsReadError when the file ends first. Lines with fewer than two commas are
// skipped. A font record naming a button the form lacks is read and skipped, so the
// records after it still line up.
void ReadSettingsDocument(TOrvReadStream& In, ISettingsForms& Forms);

} // namespace vellora
