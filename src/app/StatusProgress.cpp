// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StatusProgress.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QThread>

#include <algorithm>

namespace vellora {

// Shows a conversion's progress as a bar and a percentage. The three public calls pass through
// OnGuiThread to Start, Step and End, which alone change the widgets; Bar_ is null whenever no bar
// is shown.
TStatusProgress::TStatusProgress(QWidget& BarPanel, QLabel& PercentPanel, QObject* Parent)
    : QObject(Parent), BarPanel_(BarPanel), PercentPanel_(PercentPanel) {}

template <class F>
void TStatusProgress::OnGuiThread(F Action) {
    if (QThread::currentThread() == thread())
        Action();
    else
        QMetaObject::invokeMethod(this, Action, Qt::QueuedConnection);
}

void TStatusProgress::ProgressStart(int Steps) {
    OnGuiThread([this, Steps] { Start(Steps); });
}

bool TStatusProgress::ProgressStep(int Delta) {
    OnGuiThread([this, Delta] { Step(Delta); });
    return false;
}

void TStatusProgress::ProgressEnd() {
    OnGuiThread([this] { End(); });
}

void TStatusProgress::Start(int Steps) {
    // A second start without an end would otherwise leave two bars in the panel.
    End();
    Bar_ = new QProgressBar(&BarPanel_);
    Bar_->setObjectName("ProgressBar");
    Bar_->setRange(0, std::max(Steps, 0));
    Bar_->setValue(0);
    Bar_->setTextVisible(false);
    BarPanel_.layout()->addWidget(Bar_);
    Bar_->show();
    PercentPanel_.clear();
}

void TStatusProgress::Step(int Delta) {
    if (!Bar_ || Bar_->maximum() <= 0) return;
    // The bar keeps its position within 0 .. maximum.
    Bar_->setValue(std::clamp(Bar_->value() + Delta, 0, Bar_->maximum()));
    // Whole-number division rounds down: 1 of 3 steps shows 33.
    const QString Text = QString("完成:%1%").arg(Bar_->value() * 100 / Bar_->maximum());
    PercentPanel_.setText(Text);
    emit PercentShown(Text);
}

void TStatusProgress::End() {
    // The QPointer turns null by itself, so a late Step returns at its first check.
    delete Bar_;
}

} // namespace vellora
