// SPDX-License-Identifier: GPL-3.0-or-later
// The window converting a 20-slide presentation (4 slides to a page): the time from
// pressing Convert to the finished PDF with the window's office already warm, next to
// cold command-line runs of the same conversion (a new office each time).
// Usage: window-convert-bench [RUNS] (default 5). Runs on Qt's offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/MainWindow.h"
#include "app/UserDialogs.h"
#include "app/WatermarkDialog.h"
#include "platform/office/OfficeBridge.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// No one is there to answer: every question is Cancel, every message is printed.
class Unattended final : public vellora::IUserDialogs {
public:
    std::optional<QString> OpenFileName(QWidget*, const QStringList&, const QString&) override { return {}; }
    std::optional<QString> SaveFileName(QWidget*, const QStringList&, const QString&) override { return {}; }
    bool Confirm(QWidget*, const QString& Text, const QString&) override {
        std::fprintf(stderr, "asked: %s\n", qPrintable(Text));
        return false;
    }
    void Error(QWidget*, const QString& Text, const QString&) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(Text));
    }
    void Information(QWidget*, const QString& Text, const QString&) override {
        std::fprintf(stderr, "notice: %s\n", qPrintable(Text));
    }
    std::optional<vellora::ChosenFont> ChooseFont(QWidget*, const vellora::ChosenFont&) override { return {}; }
};

double Seconds(Clock::duration D) {
    return std::chrono::duration<double>(D).count();
}

double Median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// One cold command-line conversion; false when it failed.
bool RunConverter(const std::string& Deck, const std::string& Pdf) {
    std::vector<std::string> Args = {VELLORA_CONVERTER, "ppt", "--slides-per-page", "4", "--yes", "-o", Pdf, Deck};
    std::vector<char*> Argv;
    for (auto& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    // Its own output would break the table.
    posix_spawn_file_actions_t Quiet;
    posix_spawn_file_actions_init(&Quiet);
    posix_spawn_file_actions_addopen(&Quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&Quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t Pid = 0;
    const int Spawned = posix_spawn(&Pid, Argv[0], &Quiet, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Quiet);
    if (Spawned != 0) return false;
    int Status = 0;
    return ::waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

void Report(const char* What, const std::vector<double>& Times) {
    std::printf("| %-52s | %6.2f | %6.2f | %6.2f |\n", What, Median(Times),
                *std::min_element(Times.begin(), Times.end()), *std::max_element(Times.begin(), Times.end()));
}

} // namespace

int main(int Argc, char** Argv) {
    const int Runs = Argc > 1 ? std::max(1, std::atoi(Argv[1])) : 5;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char Pattern[] = "/tmp/vellora-window-bench-XXXXXX";
    if (!::mkdtemp(Pattern)) return 1;
    const std::string Work = Pattern;
    const std::string Deck = Work + "/deck.ppt";
    std::filesystem::copy_file(VELLORA_DECK, Deck);
    const std::string Pdf = Work + "/deck.pdf";

    QApplication Application(Argc, Argv);
    Unattended Dialogs;
    vellora::WindowServices Services = vellora::DefaultWindowServices();
    Services.Dialogs = &Dialogs;
    Services.SettingsFile = Work + "/dazo.set";
    // The window on the presentation page, ready to convert the deck.
    const auto Prepare = [&](vellora::TFrmwordtopdf& Window) {
        Window.show();
        Window.findChild<QToolButton*>("tbPPtTOPDF")->click();
        Window.findChild<QLineEdit*>("edtpptFilename")->setText(QString::fromStdString(Deck));
        Window.findChild<QLineEdit*>("edtpptpdf")->setText(QString::fromStdString(Pdf));
        Window.findChild<QComboBox*>("cbpptnum")->setCurrentText("4");
        Window.findChild<QCheckBox*>("ckbopen")->setChecked(false);
    };
    // Convert pressed, then the time until the PDF is there; negative when none came.
    const auto Convert = [&](vellora::TFrmwordtopdf& Window, Clock::time_point Start) {
        std::filesystem::remove(Pdf);
        Window.findChild<QPushButton*>("btnConvert")->click();
        while (Window.Converting()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const auto End = Clock::now();
        return std::filesystem::exists(Pdf) ? Seconds(End - Start) : -1.0;
    };

    // The office's start alone, for the first Convert to be measured against.
    std::vector<double> Starts;
    for (int Run = 0; Run < Runs; ++Run) {
        auto Office = vellora::MakeOfficeBridge();
        const auto Start = Clock::now();
        Office->Start();
        Starts.push_back(Seconds(Clock::now() - Start));
        Office->Shutdown();
    }

    // A new window each run, Convert pressed as soon as the presentation page shows:
    // the conversion waits for the office the page started.
    std::vector<double> First;
    for (int Run = 0; Run < Runs; ++Run) {
        vellora::TFrmSetWaterMark WaterMark(Dialogs);
        vellora::TFrmwordtopdf Window(WaterMark, Services);
        const auto Start = Clock::now();
        Prepare(Window);
        const double Took = Convert(Window, Start);
        if (Took < 0) {
            std::fprintf(stderr, "the window wrote no PDF\n");
            return 1;
        }
        First.push_back(Took);
    }

    std::vector<double> Warm;
    {
        vellora::TFrmSetWaterMark WaterMark(Dialogs);
        vellora::TFrmwordtopdf Window(WaterMark, Services);
        Prepare(Window);
        // The first conversion waits for the office the window started; it is not timed.
        for (int Run = 0; Run <= Runs; ++Run) {
            const double Took = Convert(Window, Clock::now());
            if (Took < 0) {
                std::fprintf(stderr, "the window wrote no PDF\n");
                return 1;
            }
            if (Run > 0) Warm.push_back(Took);
        }
    }

    std::vector<double> Cold;
    for (int Run = 0; Run < Runs; ++Run) {
        std::filesystem::remove(Pdf);
        const auto Start = Clock::now();
        if (!RunConverter(Deck, Pdf)) {
            std::fprintf(stderr, "vellora-convert failed\n");
            return 1;
        }
        Cold.push_back(Seconds(Clock::now() - Start));
    }

    std::printf("20 slides, 4 to a page, %d runs each (seconds)\n\n", Runs);
    std::printf("| %-52s | %6s | %6s | %6s |\n|%s|%s|%s|%s|\n", "run", "median", "min", "max",
                std::string(54, '-').c_str(), "--------", "--------", "--------");
    Report("office start alone", Starts);
    Report("window: page shown, Convert at once, to finished PDF", First);
    Report("window: Convert to finished PDF, office warm", Warm);
    Report("vellora-convert ppt, cold (starts its own office)", Cold);
    std::filesystem::remove_all(Work);
    return 0;
}
