// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CloseMessageGuard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

namespace vellora {

namespace {

// Long enough for the toolkit to have handled the message itself.
constexpr int SettleMs = 250;

} // namespace

// The window is also the QObject parent, so the guard is deleted with it. Without X11, or without
// the atom, DeleteAtom_ stays 0 and no filter is installed.
TCloseMessageGuard::TCloseMessageGuard(QWidget& Window) : QObject(&Window), Window_(&Window) {
    auto* X11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!X11 || !X11->connection()) return;
    xcb_connection_t* Connection = X11->connection();
    const char Name[] = "WM_DELETE_WINDOW";
    // The 1 asks only for an existing atom: if no client has made it yet, the reply holds 0.
    const auto Cookie = xcb_intern_atom(Connection, 1, static_cast<uint16_t>(std::strlen(Name)), Name);
    xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(Connection, Cookie, nullptr);
    if (!Reply) return;
    DeleteAtom_ = Reply->atom;
    // xcb allocates replies with malloc and leaves freeing them to the caller.
    std::free(Reply);
    if (DeleteAtom_ != 0) QCoreApplication::instance()->installNativeEventFilter(this);
}

TCloseMessageGuard::~TCloseMessageGuard() {
    if (DeleteAtom_ != 0 && QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TCloseMessageGuard::nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) {
    if (EventType != "xcb_generic_event_t" || !Message || !Window_) return false;
    const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
    // The top bit marks an event sent by another client, as close messages are: 161 becomes 33,
    // the client message type.
    if ((Event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* Client = static_cast<const xcb_client_message_event_t*>(Message);
    // Unlike winId, this does not create a native window when there is none yet; it returns 0.
    const WId Own = Window_->internalWinId();
    if (Own == 0 || Client->format != 32 || Client->window != Own || Client->data.data32[0] != DeleteAtom_)
        return false;
    // The toolkit goes on to handle it; only what it dropped is done here.
    QTimer::singleShot(SettleMs, this, &TCloseMessageGuard::CloseIfStillShown);
    return false;
}

// By now the window may be gone, which clears Window_, or closed by the toolkit.
void TCloseMessageGuard::CloseIfStillShown() {
    if (Window_ && Window_->isVisible() && !QApplication::activeModalWidget()) Window_->close();
}

} // namespace vellora
