// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

#include "convert/Prompt.h"

namespace vellora {

class IUserDialogs;

// The conversion's questions and notices as message boxes, on the GUI thread:
// CheckConversion asks through this one before the worker starts.
class TWindowPrompt final : public IPrompt {
public:
    TWindowPrompt(IUserDialogs& Dialogs, QWidget& Parent) : Dialogs_(Dialogs), Parent_(Parent) {}
    bool ConfirmBox(const std::string& Text, const std::string& Caption) override;
    void ShowInformation(const std::string& Text) override;

private:
    IUserDialogs& Dialogs_;
    QWidget& Parent_;
};

// The prompt a conversion gets on the worker thread. Questions all come before the
// worker starts, so none is asked here (the answer is Cancel, never a wait on the
// GUI thread); notices are queued to the GUI thread and shown there.
class TWorkerPrompt final : public IPrompt {
public:
    TWorkerPrompt(IUserDialogs& Dialogs, QWidget& Parent) : Dialogs_(Dialogs), Parent_(&Parent) {}
    bool ConfirmBox(const std::string& Text, const std::string& Caption) override;
    void ShowInformation(const std::string& Text) override;

private:
    IUserDialogs& Dialogs_;
    QPointer<QWidget> Parent_;
};

} // namespace vellora
