// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressBar>

#include "convert/Progress.h"

class QLabel;
class QWidget;

namespace vellora {

// The progress display of the main window: a bar laid into the status bar's last
// panel and the text "完成:" with the percentage in panel 1.
//
// ProgressStart, ProgressStep and ProgressEnd may be called on any thread (the
// conversion runs on a worker): off the GUI thread they only queue the values to
// it, so no widget is ever touched elsewhere and calls arrive in order. On the GUI
// thread they act at once.
class TStatusProgress final : public QObject, public IProgress {
    Q_OBJECT

public:
    // BarPanel receives the bar (it must have a layout); PercentPanel the text.
    TStatusProgress(QWidget& BarPanel, QLabel& PercentPanel, QObject* Parent = nullptr);

    void ProgressStart(int Steps) override;
    // Never asks the caller to stop.
    bool ProgressStep(int Delta) override;
    void ProgressEnd() override;

    // The bar while a conversion shows progress, otherwise null (GUI thread).
    QProgressBar* Bar() const { return Bar_; }

signals:
    // Panel 1's text changed to Text (GUI thread); lets watchers see every step.
    void PercentShown(const QString& Text);

private:
    void Start(int Steps);
    void Step(int Delta);
    void End();
    template <class F>
    void OnGuiThread(F Action);

    QWidget& BarPanel_;
    QLabel& PercentPanel_;
    QPointer<QProgressBar> Bar_;
};

} // namespace vellora
