// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowPrompt.h"

#include "app/AppInfo.h"
#include "app/ShellDialogs.h"
#include "app/UserDialogs.h"

namespace vellora {

// Brings a conversion's questions and notices to the dialogs object by two routes. The window's
// prompt calls it directly and returns its answer; the worker's prompt answers no at once and
// posts its notices to the parent widget's event loop.
bool TWindowPrompt::ConfirmBox(const std::string& Text, const std::string& Caption) {
    return vellora::ConfirmBox(Dialogs_, &Parent_, Text, Caption);
}

void TWindowPrompt::ShowInformation(const std::string& Text) {
    Dialogs_.Information(&Parent_, QString::fromStdString(Text), ApplicationTitle);
}

bool TWorkerPrompt::ConfirmBox(const std::string&, const std::string&) {
    return false;
}

void TWorkerPrompt::ShowInformation(const std::string& Text) {
    QWidget* Parent = Parent_.data();
    if (!Parent) return;
    IUserDialogs* Dialogs = &Dialogs_;
    // The parent is the context object, so Qt drops the queued call if the widget is destroyed
    // first. The message is copied into the lambda, since Text may be gone by then.
    QMetaObject::invokeMethod(
        Parent,
        [Dialogs, Parent, Message = QString::fromStdString(Text)] {
            Dialogs->Information(Parent, Message, ApplicationTitle);
        },
        Qt::QueuedConnection);
}

} // namespace vellora
