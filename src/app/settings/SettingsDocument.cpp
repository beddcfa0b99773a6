// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/SettingsDocument.h"

namespace vellora {

namespace {

// Writes the controls and fonts of the forms as one flat run of records and plays them back in the
// same order. No record says which kind it is and no section has a count, so the reader must
// follow the writer's order exactly, moving on at marks recognized by their first three
// characters. Each record is handed to its form as soon as it is read.
bool StartsWith3(const std::string& Text, const char* Mark) {
    return Text.compare(0, 3, Mark, 3) == 0;
}

void RestoreForm(TOrvReadStream& In, ISettingsForm& Form) {
    for (std::string Line = In.ReadString(); !StartsWith3(Line, SectionEnd); Line = In.ReadString())
        if (const auto Control = SplitControlLine(Line)) Form.ApplyControl(*Control);
    for (std::string Name = In.ReadString(); !StartsWith3(Name, SectionEnd); Name = In.ReadString()) {
        const std::optional<TFontRecord> Font = In.ReadFont();
        if (Font && Form.HasFontButton(Name)) Form.ApplyFont(Name, *Font);
    }
}

} // namespace

void WriteSettingsDocument(TOrvWriteStream& Out, const std::vector<FormRecords>& Forms) {
    for (const FormRecords& Form : Forms) {
        Out.WriteString(FormMark);
        Out.WriteString(Form.Name);
        for (const ControlLine& Line : Form.Controls) Out.WriteString(FormatControlLine(Line));
        Out.WriteString(SectionEnd);
        for (const auto& [Name, Font] : Form.Fonts) {
            Out.WriteString(Name);
            Out.WriteFont(Font);
        }
        Out.WriteString(SectionEnd);
    }
    Out.WriteString(FileEnd);
}

void ReadSettingsDocument(TOrvReadStream& In, ISettingsForms& Forms) {
    for (std::string Record = In.ReadString(); !StartsWith3(Record, FileEnd); Record = In.ReadString()) {
        // The form mark is optional when reading: without it, the record just read is itself taken
        // as the form's name.
        if (StartsWith3(Record, FormMark)) Record = In.ReadString();
        ISettingsForm* Form = Forms.FindForm(Record);
        if (!Form) return;
        RestoreForm(In, *Form);
    }
}

} // namespace vellora
