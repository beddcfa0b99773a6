// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the window as a window manager does: a WM_DELETE_WINDOW client message
// sent over the X connection to the window, on a real X server (Xvfb), 100 times
// with the window idle and 100 times during a conversion, with the watermark dialog
// shown and hidden before some of them. Every message must close the window.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QWindow>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "AppTestSupport.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"

namespace vellora::test {
namespace {

constexpr int Closes = 100;
// How long a close may take to arrive before it counts as lost; far beyond the
// milliseconds it takes, and only so that a lost close ends the wait.
constexpr qint64 LostAfterMs = 15000;

// A second client of the X server, speaking as the window manager does.
class WindowManagerClose {
public:
    WindowManagerClose() : Connection_(xcb_connect(nullptr, nullptr)) {
        Protocols_ = Atom("WM_PROTOCOLS");
        Delete_ = Atom("WM_DELETE_WINDOW");
    }
    ~WindowManagerClose() { xcb_disconnect(Connection_); }
    WindowManagerClose(const WindowManagerClose&) = delete;
    WindowManagerClose& operator=(const WindowManagerClose&) = delete;

    bool Connected() const { return xcb_connection_has_error(Connection_) == 0 && Protocols_ && Delete_; }

    void Send(WId Window) {
        xcb_client_message_event_t Message;
        std::memset(&Message, 0, sizeof Message);
        Message.response_type = XCB_CLIENT_MESSAGE;
        Message.format = 32;
        Message.window = static_cast<xcb_window_t>(Window);
        Message.type = Protocols_;
        Message.data.data32[0] = Delete_;
        Message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(Connection_, 0, Message.window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&Message));
        xcb_flush(Connection_);
    }

private:
    xcb_atom_t Atom(const char* Name) {
        const auto Cookie = xcb_intern_atom(Connection_, 0, static_cast<uint16_t>(std::strlen(Name)), Name);
        xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(Connection_, Cookie, nullptr);
        if (!Reply) return 0;
        const xcb_atom_t Found = Reply->atom;
        std::free(Reply);
        return Found;
    }

    xcb_connection_t* Connection_;
    xcb_atom_t Protocols_ = 0, Delete_ = 0;
};

// Runs the event loop until Done() holds; false when it did not within LostAfterMs.
bool WaitFor(const std::function<bool()>& Done) {
    QElapsedTimer Timer;
    Timer.start();
    while (!Done()) {
        if (Timer.elapsed() > LostAfterMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Every presentation has many slides, and each export waits until the test opens
// the gate: the conversion is surely running when the close arrives, with progress
// signals queued from the worker around it.
class GatedOffice final : public IOfficeBridge {
public:
    struct Gate {
        std::mutex Mutex;
        std::condition_variable Changed;
        int Exporting = 0;
        bool Open = false;
    };
    explicit GatedOffice(std::shared_ptr<Gate> G) : Gate_(std::move(G)) {}
    std::unique_ptr<IPresentation> OpenPresentation(const std::string&) override {
        return std::make_unique<Deck>(Gate_);
    }
    void Shutdown() override {}

private:
    class Deck final : public IPresentation {
    public:
        explicit Deck(std::shared_ptr<Gate> G) : Gate_(std::move(G)) {}
        int SlideCount() override { return 4; }
        void ExportSlide(int Index, const std::string& JpegPath, int Width, int Height) override {
            if (Index == 2) {
                std::unique_lock Lock(Gate_->Mutex);
                ++Gate_->Exporting;
                Gate_->Changed.notify_all();
                Gate_->Changed.wait(Lock, [this] { return Gate_->Open; });
            }
            fixtures::WriteJpeg(JpegPath, std::min(Width, 64), std::min(Height, 48), fixtures::Solid({30, 90, 200}));
        }
        void Close() override {}

    private:
        std::shared_ptr<Gate> Gate_;
    };
    std::shared_ptr<Gate> Gate_;
};

class WindowClose : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Closer_.Connected()) GTEST_SKIP() << "no X server to close windows on (DISPLAY is not set)";
        Services_.SettingsFile = Dir_.File("dazo.set");
        Services_.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
        Services_.MakeOffice = [G = Gate_] { return std::make_unique<GatedOffice>(G); };
    }

    // A new window, shown and on the screen; before odd rounds the watermark
    // dialog is opened and hidden again, as a user may do before closing.
    std::unique_ptr<AppWindows> ShownWindow(int Round) {
        auto App = std::make_unique<AppWindows>(Dialogs_, Services_);
        App->Window->show();
        EXPECT_TRUE(WaitFor([&] { return App->Window->windowHandle() && App->Window->windowHandle()->isExposed(); }));
        if (Round % 2 == 1) {
            Find<QAbstractButton>(*App->Window, "tbSetWaterMak").click();
            WaitFor([&] { return App->WaterMark->windowHandle() && App->WaterMark->windowHandle()->isExposed(); });
            App->WaterMark->hide();
        }
        return App;
    }

    // Sends the close message once; true when the window closed.
    bool CloseAsTheWindowManagerDoes(TFrmwordtopdf& Window) {
        Closer_.Send(Window.winId());
        return WaitFor([&] { return !Window.isVisible(); });
    }

    std::string Pdf(int Round) const { return Dir_.File("deck-" + std::to_string(Round) + ".pdf"); }

    void OpenTheGate(bool Open) {
        const std::lock_guard Lock(Gate_->Mutex);
        Gate_->Open = Open;
        Gate_->Changed.notify_all();
    }

    WindowManagerClose Closer_;
    TempDir Dir_;
    ScriptedDialogs Dialogs_;
    WindowServices Services_;
    std::shared_ptr<GatedOffice::Gate> Gate_ = std::make_shared<GatedOffice::Gate>();
};

TEST_F(WindowClose, EveryCloseMessageClosesTheIdleWindow) {
    int Lost = 0;
    for (int Round = 0; Round < Closes; ++Round) {
        const auto App = ShownWindow(Round);
        // At once, or after the window has settled for a moment.
        if (Round % 3 != 0) Pump(Round % 3 == 1 ? 5 : 60);
        if (!CloseAsTheWindowManagerDoes(*App->Window)) {
            ++Lost;
            App->Window->close();
        }
    }
    EXPECT_EQ(Lost, 0) << Lost << " of " << Closes << " closes were lost";
}

TEST_F(WindowClose, EveryCloseMessageClosesTheWindowDuringAConversion) {
    const std::string Deck = Dir_.File("deck.ppt");
    WriteFile(Deck, "a stand-in presentation");
    int Lost = 0;
    for (int Round = 0; Round < Closes; ++Round) {
        const auto App = ShownWindow(Round);
        TFrmwordtopdf& Window = *App->Window;
        Find<QAbstractButton>(Window, "tbPPtTOPDF").click();
        Find<QLineEdit>(Window, "edtpptFilename").setText(QString::fromStdString(Deck));
        Find<QLineEdit>(Window, "edtpptpdf").setText(QString::fromStdString(Pdf(Round)));
        Find<QCheckBox>(Window, "ckbopen").setChecked(false);
        OpenTheGate(false);
        const int Before = Gate_->Exporting;
        Find<QPushButton>(Window, "btnConvert").click();
        ASSERT_TRUE(WaitFor([&] {
            const std::lock_guard Lock(Gate_->Mutex);
            return Gate_->Exporting > Before;
        })) << (Dialogs_.Shown.empty() ? std::string("nothing shown") : Dialogs_.Shown.back().Text.toStdString());
        ASSERT_TRUE(Window.Converting());
        // Held in the export, or let go so that progress and the end of the
        // conversion come back from the worker while the message arrives.
        if (Round % 2 == 0) OpenTheGate(true);
        if (!CloseAsTheWindowManagerDoes(Window)) {
            ++Lost;
            Window.close();
        }
        OpenTheGate(true);
        // The conversion goes on to its end; nothing is asked or reported then.
        EXPECT_TRUE(WaitFor([&] { return !Window.Converting(); }));
    }
    EXPECT_EQ(Lost, 0) << Lost << " of " << Closes << " closes were lost";
    EXPECT_TRUE(Dialogs_.Shown.empty()) << Dialogs_.Shown.front().Text.toStdString();
    for (const int Round : {0, 1, Closes - 1}) EXPECT_EQ(QpdfProblems(Dir_, Pdf(Round)), "") << Round;
}

} // namespace
} // namespace vellora::test

int main(int Argc, char** Argv) {
    // Settings, working folders and the desktop's opener of this run only.
    const std::filesystem::path Root =
        std::filesystem::temp_directory_path() / ("vellora-test-close-" + std::to_string(::getpid()));
    std::filesystem::create_directories(Root / "config");
    std::filesystem::create_directories(Root / "tmp");
    ::setenv("XDG_CONFIG_HOME", (Root / "config").c_str(), 1);
    ::setenv("TMPDIR", (Root / "tmp").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::testing::InitGoogleTest(&Argc, Argv);
    int Result = 0;
    if (std::getenv("DISPLAY")) {
        QApplication Application(Argc, Argv);
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        Result = RUN_ALL_TESTS();
    } else {
        Result = RUN_ALL_TESTS(); // every test skips, saying why
    }
    std::error_code Ignored;
    std::filesystem::remove_all(Root, Ignored);
    return Result;
}
