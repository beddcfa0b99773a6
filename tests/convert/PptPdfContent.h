// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reading back what the drivers wrote: the lines of each page's content stream.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vellora::test {

inline std::string ReadAll(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream All;
    All << In.rdbuf();
    return All.str();
}

// The lines of every page content stream, in page order (content is uncompressed).
inline std::vector<std::vector<std::string>> PageContents(const std::string& Pdf) {
    const std::string Bytes = ReadAll(Pdf);
    std::vector<std::vector<std::string>> Pages;
    for (std::size_t At = Bytes.find("stream\r\n"); At != std::string::npos; At = Bytes.find("stream\r\n", At + 1)) {
        if (At >= 3 && Bytes.compare(At - 3, 3, "end") == 0) continue;
        const std::size_t Begin = At + 8;
        const std::size_t End = Bytes.find("endstream", Begin);
        if (End == std::string::npos) break;
        const std::string Body = Bytes.substr(Begin, End - Begin);
        // Page contents carry nothing but their length; images, fonts and the
        // like have a filter or a subtype.
        const std::size_t Dict = Bytes.rfind(" obj", At);
        const std::string Head = Bytes.substr(Dict, At - Dict);
        if (Head.find("/Filter") != std::string::npos || Head.find("/Subtype") != std::string::npos ||
            Head.find("/Length1") != std::string::npos) {
            At = End;
            continue;
        }
        std::vector<std::string> Lines;
        std::istringstream Split(Body);
        for (std::string Line; std::getline(Split, Line);) {
            if (!Line.empty() && Line.back() == '\r') Line.pop_back();
            if (!Line.empty()) Lines.push_back(Line);
        }
        Pages.push_back(Lines);
        At = End;
    }
    return Pages;
}

inline std::vector<std::string> LinesEndingWith(const std::vector<std::string>& Lines, const std::string& Suffix) {
    std::vector<std::string> Found;
    for (const auto& L : Lines)
        if (L.size() >= Suffix.size() && L.compare(L.size() - Suffix.size(), Suffix.size(), Suffix) == 0)
            Found.push_back(L);
    return Found;
}

// True when qpdf --check finds nothing wrong with Pdf (run without a shell).
inline bool QpdfAccepts(const std::string& Pdf) {
    const pid_t Child = ::fork();
    if (Child == 0) {
        const int Null = ::open("/dev/null", O_WRONLY);
        ::dup2(Null, 1);
        ::dup2(Null, 2);
        ::execl("/usr/bin/qpdf", "qpdf", "--check", Pdf.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int Status = 0;
    return Child > 0 && ::waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

} // namespace vellora::test
