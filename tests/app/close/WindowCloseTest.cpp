// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the window as on a desktop: on a real X server (Xvfb) with a window
// manager (openbox, where installed), a close asked of the manager or the
// WM_DELETE_WINDOW message sent to the window, 100 times with the window idle and
// 100 times during a conversion, with the watermark dialog shown and hidden before
// some of them; and the program itself, ended by each close. Every one must close.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QWindow>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "AppTestSupport.h"
#include "support/GatedOffice.h"
#include "support/OfficeTestSupport.h"
#include "support/PdfTestSupport.h"
#include "support/PictureFixtures.h"

namespace vellora::test {
namespace {

constexpr int Closes = 100;
// How long a close may take to arrive before it counts as lost; far beyond the
// milliseconds it takes, and only so that a lost close ends the wait.
constexpr qint64 LostAfterMs = 15000;

// A second client of the X server that closes windows as a user does: through the
// window manager when one runs that offers it (_NET_CLOSE_WINDOW to the root window,
// as wmctrl -c sends it; the manager then sends WM_DELETE_WINDOW), or else by
// sending the WM_DELETE_WINDOW message to the window itself, as a manager would.
class WindowManagerClose {
public:
    WindowManagerClose() : Connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(Connection_)) return;
        Root_ = xcb_setup_roots_iterator(xcb_get_setup(Connection_)).data->root;
        Protocols_ = Atom("WM_PROTOCOLS");
        Delete_ = Atom("WM_DELETE_WINDOW");
        NetClose_ = Atom("_NET_CLOSE_WINDOW");
    }
    ~WindowManagerClose() { xcb_disconnect(Connection_); }
    WindowManagerClose(const WindowManagerClose&) = delete;
    WindowManagerClose& operator=(const WindowManagerClose&) = delete;

    bool Connected() const { return xcb_connection_has_error(Connection_) == 0 && Protocols_ && Delete_; }

    // Whether a running window manager says it closes windows on request.
    bool ManagerCloses() {
        const xcb_atom_t Supported = Atom("_NET_SUPPORTED");
        const auto Cookie = xcb_get_property(Connection_, 0, Root_, Supported, XCB_ATOM_ATOM, 0, 1024);
        xcb_get_property_reply_t* Reply = xcb_get_property_reply(Connection_, Cookie, nullptr);
        if (!Reply) return false;
        bool Found = false;
        const auto* Atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(Reply));
        const int Count = xcb_get_property_value_length(Reply) / static_cast<int>(sizeof(xcb_atom_t));
        for (int I = 0; I < Count; ++I) Found = Found || Atoms[I] == NetClose_;
        std::free(Reply);
        return Found;
    }

    // The managed top-level window of process Pid, by the window manager's client
    // list and the windows' _NET_WM_PID; 0 while there is none.
    xcb_window_t WindowOfProcess(pid_t Pid) {
        const xcb_atom_t List = Atom("_NET_CLIENT_LIST"), WmPid = Atom("_NET_WM_PID");
        const std::vector<std::uint32_t> Clients = Cardinals(Root_, List, XCB_ATOM_WINDOW);
        for (const std::uint32_t Client : Clients) {
            const std::vector<std::uint32_t> Owner = Cardinals(Client, WmPid, XCB_ATOM_CARDINAL);
            if (!Owner.empty() && Owner.front() == static_cast<std::uint32_t>(Pid)) return Client;
        }
        return 0;
    }

    void Send(WId Window, bool ThroughManager) {
        xcb_client_message_event_t Message;
        std::memset(&Message, 0, sizeof Message);
        Message.response_type = XCB_CLIENT_MESSAGE;
        Message.format = 32;
        Message.window = static_cast<xcb_window_t>(Window);
        if (ThroughManager) {
            Message.type = NetClose_;
            Message.data.data32[0] = XCB_CURRENT_TIME;
            Message.data.data32[1] = 2; // from a pager or tool acting for the user
            xcb_send_event(Connection_, 0, Root_,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&Message));
        } else {
            Message.type = Protocols_;
            Message.data.data32[0] = Delete_;
            Message.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(Connection_, 0, Message.window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&Message));
        }
        xcb_flush(Connection_);
    }

private:
    std::vector<std::uint32_t> Cardinals(xcb_window_t Window, xcb_atom_t Property, xcb_atom_t Type) {
        const auto Cookie = xcb_get_property(Connection_, 0, Window, Property, Type, 0, 4096);
        xcb_get_property_reply_t* Reply = xcb_get_property_reply(Connection_, Cookie, nullptr);
        if (!Reply) return {};
        std::vector<std::uint32_t> Values;
        if (Reply->format == 32) {
            const auto* Data = static_cast<const std::uint32_t*>(xcb_get_property_value(Reply));
            Values.assign(Data, Data + xcb_get_property_value_length(Reply) / 4);
        }
        std::free(Reply);
        return Values;
    }

    xcb_atom_t Atom(const char* Name) {
        const auto Cookie = xcb_intern_atom(Connection_, 0, static_cast<uint16_t>(std::strlen(Name)), Name);
        xcb_intern_atom_reply_t* Reply = xcb_intern_atom_reply(Connection_, Cookie, nullptr);
        if (!Reply) return 0;
        const xcb_atom_t Found = Reply->atom;
        std::free(Reply);
        return Found;
    }

    xcb_connection_t* Connection_;
    xcb_window_t Root_ = 0;
    xcb_atom_t Protocols_ = 0, Delete_ = 0, NetClose_ = 0;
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

class WindowClose : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Closer_.Connected()) GTEST_SKIP() << "no X server to close windows on (DISPLAY is not set)";
        ManagerCloses_ = Closer_.ManagerCloses();
        Services_.SettingsFile = Dir_.File("dazo.set");
        Services_.WordProcesses = {[](const std::string&) { return false; }, [](const std::string&) { return false; }};
        Services_.MakeOffice = [G = Gate_] { return std::make_unique<GatedOffice>(G, 4, 2); };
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

    // Sends the close message once, through the window manager in two rounds of
    // every four when one runs; true when the window closed.
    bool CloseAsTheWindowManagerDoes(TFrmwordtopdf& Window, int Round) {
        const bool ThroughManager = ManagerCloses_ && (Round / 2) % 2 == 0;
        if (ThroughManager) ++ThroughManager_;
        Closer_.Send(Window.winId(), ThroughManager);
        return WaitFor([&] { return !Window.isVisible(); });
    }

    std::string Pdf(int Round) const { return Dir_.File("deck-" + std::to_string(Round) + ".pdf"); }

    void OpenTheGate(bool Open) {
        const std::lock_guard Lock(Gate_->Mutex);
        Gate_->Open = Open;
        Gate_->Changed.notify_all();
    }

    void TearDown() override {
        if (!ManagerCloses_)
            std::cout << "No window manager runs: every close went straight to the window\n";
        else
            std::cout << ThroughManager_ << " closes went through the window manager\n";
    }

    WindowManagerClose Closer_;
    bool ManagerCloses_ = false;
    int ThroughManager_ = 0;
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
        if (!CloseAsTheWindowManagerDoes(*App->Window, Round)) {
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
        if (!CloseAsTheWindowManagerDoes(Window, Round)) {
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

// The program itself, with its real office warming up behind the window: each close
// through the window manager ends it, with exit status 0.
TEST_F(WindowClose, EveryCloseEndsTheProgram) {
    if (!ManagerCloses_) GTEST_SKIP() << "no window manager runs to find the program's window by";
    const std::string Photo = Dir_.File("photo.jpg");
    fixtures::WriteJpeg(Photo, 40, 30, fixtures::Solid({0, 90, 0}));
    const std::string Program = VELLORA_BINARY_DIR "/src/app/vellora";
    constexpr int Runs = 10;
    int Lost = 0;
    // On a real X server Qt's D-Bus thread keeps blocks past the program's end, now
    // and then; the window's own leaks are checked by the offscreen tests.
    std::vector<std::string> Variables;
    for (char** Variable = environ; *Variable; ++Variable)
        if (std::string_view(*Variable).substr(0, 13) != "ASAN_OPTIONS=") Variables.emplace_back(*Variable);
    const char* Sanitizer = std::getenv("ASAN_OPTIONS");
    Variables.push_back(std::string("ASAN_OPTIONS=") + (Sanitizer ? Sanitizer : "") + ":detect_leaks=0");
    std::vector<char*> Environment;
    for (auto& Variable : Variables) Environment.push_back(Variable.data());
    Environment.push_back(nullptr);
    std::string ProgramArgument = Program, PhotoArgument = Photo;
    std::vector<char*> Arguments{ProgramArgument.data(), PhotoArgument.data(), nullptr};
    for (int Round = 0; Round < Runs; ++Round) {
        const std::string Errors = Dir_.File("program.err");
        const pid_t Child = ::fork();
        if (Child == 0) {
            const int Null = ::open("/dev/null", O_RDWR);
            const int Err = ::open(Errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(Null, 1);
            ::dup2(Err, 2);
            ::execve(Program.c_str(), Arguments.data(), Environment.data());
            ::_exit(127);
        }
        ASSERT_GT(Child, 0);
        xcb_window_t Window = 0;
        QElapsedTimer Timer;
        Timer.start();
        while (!(Window = Closer_.WindowOfProcess(Child)) && Timer.elapsed() < 60000) ::usleep(20000);
        ASSERT_NE(Window, 0u) << "the program showed no window";
        ::usleep(static_cast<useconds_t>(Round % 3) * 100000);
        Closer_.Send(Window, true);
        int Status = 0;
        Timer.restart();
        pid_t Ended = 0;
        // Its office may take a while to end; the wait is only there to count a
        // close that did nothing.
        while ((Ended = ::waitpid(Child, &Status, WNOHANG)) == 0 && Timer.elapsed() < 120000) ::usleep(20000);
        if (Ended != Child) {
            ++Lost;
            ::kill(Child, SIGTERM);
            ::waitpid(Child, &Status, 0);
            continue;
        }
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status << ": " << ReadFile(Errors);
    }
    EXPECT_EQ(Lost, 0) << Lost << " of " << Runs << " closes were lost";
    // Every office the runs started ended with them.
    const std::string Tmp = std::getenv("TMPDIR");
    for (int I = 0; I < 100 && ProcessesMentioning(Tmp) > 0; ++I) ::usleep(20000);
    EXPECT_EQ(ProcessesMentioning(Tmp), 0) << "an office outlived the program";
}

// Swallows the first close event its window receives, as the toolkit does when it
// drops a close message on the way.
class FirstCloseSwallower final : public QObject {
public:
    int Swallowed = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() != QEvent::Close || Swallowed > 0) return false;
        ++Swallowed;
        return true;
    }
};

TEST_F(WindowClose, AMessageTheToolkitDropsStillClosesTheWindow) {
    for (int Round = 0; Round < 4; ++Round) {
        const auto App = ShownWindow(Round);
        FirstCloseSwallower Swallower;
        App->Window->windowHandle()->installEventFilter(&Swallower);
        EXPECT_TRUE(CloseAsTheWindowManagerDoes(*App->Window, Round)) << Round;
        EXPECT_EQ(Swallower.Swallowed, 1);
    }
}

// A modal dialog refuses closes of the window behind it; that stays so.
TEST_F(WindowClose, AModalDialogStillHoldsTheWindowOpen) {
    const auto App = ShownWindow(0);
    QDialog Modal(App->Window.get());
    Modal.setModal(true);
    Modal.show();
    ASSERT_TRUE(WaitFor([&] { return Modal.windowHandle() && Modal.windowHandle()->isExposed(); }));
    Closer_.Send(App->Window->winId(), false);
    Pump(600);
    EXPECT_TRUE(App->Window->isVisible());
    Modal.hide();
    EXPECT_TRUE(CloseAsTheWindowManagerDoes(*App->Window, 1));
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
        // A window manager of our own on the test's X server, where one is installed,
        // so that closes take the road they take on a desktop.
        const pid_t Manager = ::fork();
        if (Manager == 0) {
            const int Null = ::open("/dev/null", O_RDWR);
            ::dup2(Null, 1);
            ::dup2(Null, 2);
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (Manager > 0) {
            vellora::test::WindowManagerClose Probe;
            for (int I = 0; I < 100 && !Probe.ManagerCloses(); ++I) ::usleep(50000);
        }
        {
            QApplication Application(Argc, Argv);
            QApplication::setStyle(QStyleFactory::create("Fusion"));
            Result = RUN_ALL_TESTS();
        }
        if (Manager > 0) {
            ::kill(Manager, SIGTERM);
            ::waitpid(Manager, nullptr, 0);
        }
    } else {
        Result = RUN_ALL_TESTS(); // every test skips, saying why
    }
    std::error_code Ignored;
    std::filesystem::remove_all(Root, Ignored);
    return Result;
}
