// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as a settings file: the record reader and the file's walk over two
// forms that take every control line and font, splitting combo values as the window
// does. Any input must end in a clean ESettingsError or a normal return.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/settings/ControlLine.h"
#include "app/settings/SettingsDocument.h"
#include "app/settings/SettingsErrors.h"
#include "app/settings/SettingsRecords.h"

namespace {

class AnyForm final : public vellora::ISettingsForm {
public:
    void ApplyControl(const vellora::ControlLine& Line) override {
        if (Line.Property == "items") Sink_ += vellora::ParseComboItems(Line.Value).Items.size();
        if (const auto Number = vellora::ParseInteger(Line.Value)) Sink_ += static_cast<std::size_t>(*Number);
    }
    bool HasFontButton(const std::string& Name) override { return !Name.empty() && Name[0] == 'B'; }
    void ApplyFont(const std::string&, const vellora::TFontRecord& Font) override {
        Sink_ += Font.LogFont.Face().size();
    }

private:
    std::size_t Sink_ = 0;
};

class TwoForms final : public vellora::ISettingsForms {
public:
    vellora::ISettingsForm* FindForm(const std::string& Name) override {
        return Name == "Frmwordtopdf" || Name == "FrmSetWaterMark" ? &Form_ : nullptr;
    }

private:
    AnyForm Form_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    vellora::TOrvReadStream In(std::string(reinterpret_cast<const char*>(Data), Size));
    TwoForms Forms;
    try {
        vellora::ReadSettingsDocument(In, Forms);
    } catch (const vellora::ESettingsError&) {}
    return 0;
}
