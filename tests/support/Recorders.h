// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A prompt and a progress display that record what the conversion asked and showed.
#include <string>
#include <vector>

#include "convert/Progress.h"
#include "convert/Prompt.h"

namespace vellora::test {

// Answers every question with Answer; keeps the questions ("text|caption") and
// the notices.
class RecordingPrompt final : public IPrompt {
public:
    bool ConfirmBox(const std::string& Text, const std::string& Caption) override {
        Asked.push_back(Text + "|" + Caption);
        return Answer;
    }
    void ShowInformation(const std::string& Text) override { Told.push_back(Text); }
    bool Answer = true;
    std::vector<std::string> Asked, Told;
};

// Keeps every call: "start N", "step N", "end".
class RecordingProgress final : public IProgress {
public:
    void ProgressStart(int Steps) override { Calls.push_back("start " + std::to_string(Steps)); }
    bool ProgressStep(int Delta) override {
        Calls.push_back("step " + std::to_string(Delta));
        return false;
    }
    void ProgressEnd() override { Calls.push_back("end"); }
    std::vector<std::string> Calls;
};

} // namespace vellora::test
