// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace vellora {

// Makes a window manager's close message for Window close it, even where it is lost
// on its way through the toolkit: a moment after each WM_DELETE_WINDOW addressed to
// the window, a window still shown is closed as the user asked, unless a modal
// dialog holds the application (which refuses closes by design). Only on X11; a
// message that closed the window as usual leaves nothing to do.
class TCloseMessageGuard final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit TCloseMessageGuard(QWidget& Window);
    ~TCloseMessageGuard() override;
    TCloseMessageGuard(const TCloseMessageGuard&) = delete;
    TCloseMessageGuard& operator=(const TCloseMessageGuard&) = delete;

    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr* Result) override;

private:
    void CloseIfStillShown();

    QPointer<QWidget> Window_;
    std::uint32_t DeleteAtom_ = 0;
};

} // namespace vellora
