// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the window's tests share: scripted dialogs that answer and record, a window
// with its watermark dialog built on stand-in services, and waiting for the event
// loop without a time limit a slow office start could miss.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MainWindow.h"
#include "app/UserDialogs.h"
#include "app/WatermarkDialog.h"

namespace vellora::test {

// One dialog or message box the window opened.
struct ShownDialog {
    QString Kind; // "open", "save", "confirm", "error", "information", "font"
    QString Text;
    QString Caption;
    QStringList Filters;
    QString Initial;
};

// Answers from queues (an empty queue cancels) and keeps every dialog shown.
class ScriptedDialogs final : public IUserDialogs {
public:
    std::optional<QString> OpenFileName(QWidget*, const QStringList& Filters, const QString& Initial) override {
        Shown.push_back({"open", {}, {}, Filters, Initial});
        return Next(Files);
    }
    std::optional<QString> SaveFileName(QWidget*, const QStringList& Filters, const QString& Initial) override {
        Shown.push_back({"save", {}, {}, Filters, Initial});
        return Next(Files);
    }
    bool Confirm(QWidget*, const QString& Text, const QString& Caption) override {
        Shown.push_back({"confirm", Text, Caption, {}, {}});
        if (Answers.empty()) return false;
        const bool Answer = Answers.front();
        Answers.pop_front();
        return Answer;
    }
    void Error(QWidget*, const QString& Text, const QString& Caption) override {
        Shown.push_back({"error", Text, Caption, {}, {}});
    }
    void Information(QWidget*, const QString& Text, const QString& Caption) override {
        Shown.push_back({"information", Text, Caption, {}, {}});
    }
    std::optional<ChosenFont> ChooseFont(QWidget*, const ChosenFont& Initial) override {
        Shown.push_back({"font", Initial.Font.family(), {}, {}, {}});
        return Font;
    }

    // The messages shown so far of one kind.
    std::vector<QString> Texts(const QString& Kind) const {
        std::vector<QString> Found;
        for (const auto& D : Shown)
            if (D.Kind == Kind) Found.push_back(D.Text);
        return Found;
    }

    std::deque<std::optional<QString>> Files; // for open and save dialogs; nullopt cancels
    std::deque<bool> Answers;                 // for questions; none left means Cancel
    std::optional<ChosenFont> Font;           // the font dialog's answer
    std::vector<ShownDialog> Shown;

private:
    static std::optional<QString> Next(std::deque<std::optional<QString>>& Queue) {
        if (Queue.empty() || !Queue.front()) {
            if (!Queue.empty()) Queue.pop_front();
            return std::nullopt;
        }
        const QString Answer = *Queue.front();
        Queue.pop_front();
        return Answer;
    }
};

// Runs the event loop until Done() holds. No time limit: ctest's own ends a hang.
inline void WaitUntil(const std::function<bool()>& Done) {
    while (!Done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// Runs the event loop for a moment.
inline void Pump(int Milliseconds = 20) {
    QElapsedTimer Timer;
    Timer.start();
    while (Timer.elapsed() < Milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The widget of that objectName under Root; fails the test when missing.
template <class T = QWidget>
T& Find(const QWidget& Root, const char* Name) {
    T* Found = Root.findChild<T*>(QString::fromLatin1(Name));
    if (!Found) throw std::runtime_error(std::string("no widget named ") + Name);
    return *Found;
}

// The watermark dialog and the main window as the program makes them, on
// scripted dialogs and the given services, with the settings file in Settings.
struct AppWindows {
    AppWindows(ScriptedDialogs& Dialogs, WindowServices Services) {
        Services.Dialogs = &Dialogs;
        WaterMark = std::make_unique<TFrmSetWaterMark>(Dialogs);
        Window = std::make_unique<TFrmwordtopdf>(*WaterMark, std::move(Services));
    }
    ~AppWindows() {
        Window.reset();
        WaterMark.reset();
    }
    std::unique_ptr<TFrmSetWaterMark> WaterMark;
    std::unique_ptr<TFrmwordtopdf> Window;
};

} // namespace vellora::test
