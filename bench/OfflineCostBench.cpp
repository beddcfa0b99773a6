// SPDX-License-Identifier: GPL-3.0-or-later
// What keeping the office offline costs: a cold office start, opening a 20-slide
// presentation and exporting every slide, with the office offline (profile settings
// and its own network namespace, the default), offline by its settings alone, and
// online. Each run starts and ends an office of its own.
//
//   offline-cost-bench [RUNS]   (default 5)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/office/OfficeBridge.h"

namespace {

namespace fs = std::filesystem;
using namespace vellora;

double OneRun(const OfficeOptions& Options, const fs::path& Folder) {
    const auto Start = std::chrono::steady_clock::now();
    {
        const auto Bridge = MakeOfficeBridge(Options);
        const auto Deck = Bridge->OpenPresentation(VELLORA_DECK);
        for (int I = 1; I <= Deck->SlideCount(); ++I)
            Deck->ExportSlide(I, (Folder / ("slide" + std::to_string(I) + ".jpg")).string(), 1024, 768);
        Deck->Close();
        Bridge->Shutdown();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

} // namespace

int main(int Argc, char** Argv) {
    const int Runs = Argc > 1 ? std::max(1, std::atoi(Argv[1])) : 5;
    const fs::path Folder = fs::temp_directory_path() / ("offline-cost-" + std::to_string(::getpid()));
    fs::create_directories(Folder);
    struct Mode {
        const char* Name;
        bool Offline, Namespace;
    };
    const Mode Modes[] = {{"offline: settings and namespace", true, true},
                          {"offline: settings alone", true, false},
                          {"online", false, false}};
    std::vector<std::vector<double>> Times(std::size(Modes));
    // Interleaved, so a busy moment of the machine spreads over every mode.
    for (int R = 0; R < Runs; ++R)
        for (std::size_t M = 0; M < std::size(Modes); ++M) {
            OfficeOptions Options = OfficeOptionsFromEnvironment();
            Options.Offline = Modes[M].Offline;
            Options.OwnNetworkNamespace = Modes[M].Namespace;
            Times[M].push_back(OneRun(Options, Folder));
        }
    std::printf("20 slides exported by a cold office, %d runs each (seconds)\n\n", Runs);
    std::printf("| %-32s | median |    min |    max |\n|%s|--------|--------|--------|\n", "office",
                std::string(34, '-').c_str());
    for (std::size_t M = 0; M < std::size(Modes); ++M) {
        auto& T = Times[M];
        std::sort(T.begin(), T.end());
        std::printf("| %-32s | %6.2f | %6.2f | %6.2f |\n", Modes[M].Name, T[T.size() / 2], T.front(), T.back());
    }
    fs::remove_all(Folder);
    return 0;
}
