// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the tests that drive the real office or the built converter:
// fixture paths, file bytes, child processes and what a run leaves behind.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/office/libreoffice/LibreOfficeBridge.h"

extern char** environ;

namespace vellora::test {

inline const std::string OfficeFixtures = VELLORA_SOURCE_DIR "/tests/fixtures/office/";
inline const std::string ConverterProgram = VELLORA_BINARY_DIR "/src/cli/vellora-convert";

inline std::string ReadAll(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream All;
    All << In.rdbuf();
    return All.str();
}

inline void WriteAll(const std::string& Path, const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary) << Bytes;
}

// A new empty folder of this test process under the system's temporary folder.
inline std::string FreshFolder(const std::string& Name) {
    const std::string Folder = std::filesystem::temp_directory_path().string() + "/vellora-test-" + Name + "-" +
                               std::to_string(::getpid()) + "/";
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    return Folder;
}

// An office of the test's own, its private folders under RootFolder.
inline std::unique_ptr<LibreOfficeBridge> StartTestOffice(const std::string& RootFolder) {
    OfficeOptions Options;
    Options.RootFolder = RootFolder;
    return std::make_unique<LibreOfficeBridge>(Options);
}

// Call must fail with an OfficeError whose message contains Says.
template <class Call>
void ExpectOfficeError(Call&& Run, const std::string& Says) {
    try {
        Run();
        ADD_FAILURE() << "no error, expected one saying: " << Says;
    } catch (const OfficeError& E) {
        EXPECT_NE(std::string(E.what()).find(Says), std::string::npos) << E.what();
    }
}

// This process's environment with the NAME=value entries of Extra in place of
// inherited ones of the same name (a duplicate would lose to the inherited one).
inline std::vector<std::string> ChildEnvironment(const std::vector<std::string>& Extra) {
    std::vector<std::string> Env;
    for (char** E = environ; *E; ++E) {
        const std::string_view Entry(*E);
        bool Replaced = false;
        for (const auto& X : Extra) Replaced = Replaced || Entry.starts_with(X.substr(0, X.find('=')) + "=");
        if (!Replaced) Env.emplace_back(Entry);
    }
    Env.insert(Env.end(), Extra.begin(), Extra.end());
    return Env;
}

// The null-terminated pointer array execve and posix_spawn take; Strings must
// outlive it.
inline std::vector<char*> CStrings(std::vector<std::string>& Strings) {
    std::vector<char*> Pointers;
    for (auto& S : Strings) Pointers.push_back(S.data());
    Pointers.push_back(nullptr);
    return Pointers;
}

// Processes other than this one whose command line mentions Text (our offices
// run with their private folders there).
inline int ProcessesMentioning(const std::string& Text) {
    int Count = 0;
    std::error_code Ec;
    for (const auto& E : std::filesystem::directory_iterator("/proc", Ec)) {
        const std::string Name = E.path().filename().string();
        if (Name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string Cmdline = ReadAll(E.path().string() + "/cmdline");
        if (Cmdline.find(Text) != std::string::npos && std::to_string(::getpid()) != Name) ++Count;
    }
    return Count;
}

// The process whose command line names both Program and Text, or -1.
inline pid_t FindProcess(const std::string& Program, const std::string& Text) {
    std::error_code Ec;
    for (const auto& E : std::filesystem::directory_iterator("/proc", Ec)) {
        const std::string Name = E.path().filename().string();
        if (Name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string Cmdline = ReadAll(E.path().string() + "/cmdline");
        if (Cmdline.find(Program) != std::string::npos && Cmdline.find(Text) != std::string::npos)
            return std::atoi(Name.c_str());
    }
    return -1;
}

// A compound document whose 512-byte header survives and whose body is garbage.
inline std::string OverwrittenAfterHeader(std::string Document) {
    for (std::size_t I = 512; I < Document.size(); ++I) Document[I] = static_cast<char>(I * 7);
    return Document;
}

// A one-slide presentation in flat OpenDocument XML, for a file named .doc
// that holds no text document.
inline const std::string FlatPresentation =
    "<?xml version=\"1.0\"?><office:document "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" office:version=\"1.3\" "
    "office:mimetype=\"application/vnd.oasis.opendocument.presentation\"><office:body>"
    "<office:presentation><draw:page draw:name=\"S1\"/></office:presentation></office:body>"
    "</office:document>";

// A one-cell spreadsheet in flat OpenDocument XML: a document of a kind the
// converter does not take.
inline const std::string FlatSpreadsheet =
    "<?xml version=\"1.0\"?><office:document "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\" "
    "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body>"
    "<office:spreadsheet><table:table table:name=\"Sheet1\"><table:table-row><table:table-cell>"
    "<text:p>42</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet>"
    "</office:body></office:document>";

} // namespace vellora::test
