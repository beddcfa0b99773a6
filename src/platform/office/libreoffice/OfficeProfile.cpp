// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/OfficeProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <sstream>

#ifndef VELLORA_LO_PROGRAM_DIR
#define VELLORA_LO_PROGRAM_DIR "/usr/lib/libreoffice/program"
#endif

namespace vellora {

namespace {

// The installed office's version ("7.4"), or "" when it cannot be read.
std::string InstalledOfficeVersion() {
    std::ifstream In(VELLORA_LO_PROGRAM_DIR "/../share/registry/main.xcd", std::ios::binary);
    std::ostringstream All;
    All << In.rdbuf();
    const std::string Text = All.str();
    const std::string Key = "<prop oor:name=\"ooSetupVersion\">";
    auto At = Text.find(Key);
    if (At == std::string::npos) return {};
    auto Open = Text.find("<value>", At);
    auto Close = Open == std::string::npos ? Open : Text.find("</value>", Open);
    if (Close == std::string::npos || Close - Open > 40) return {};
    std::string Version = Text.substr(Open + 7, Close - Open - 7);
    for (char C : Version)
        if (!std::isdigit(static_cast<unsigned char>(C)) && C != '.') return {};
    return Version;
}

// The installed office's build ("40(Build:2)"), or "" when it cannot be read.
std::string InstalledOfficeBuild() {
    std::ifstream In(VELLORA_LO_PROGRAM_DIR "/versionrc", std::ios::binary);
    std::string Line;
    while (std::getline(In, Line)) {
        if (Line.rfind("buildid=", 0) != 0) continue;
        std::string Build = Line.substr(8);
        if (!Build.empty() && Build.back() == '\r') Build.pop_back();
        if (Build.empty() || Build.size() > 100) return {};
        for (char C : Build)
            if (!std::isprint(static_cast<unsigned char>(C))) return {};
        return Build;
    }
    return {};
}

std::string Item(const char* Path, const char* Name, const std::string& Value) {
    return std::string("<item oor:path=\"") + Path + "\"><prop oor:name=\"" + Name + "\" oor:op=\"fuse\"><value>" +
           Value + "</value></prop></item>\n";
}

// Manual proxies (type 2) for every protocol, pointing at the discard port of the
// loopback address; the office gives up on such fetches without connecting
// anywhere, and nothing is exempt.
std::string OfflineItems() {
    const char* Inet = "/org.openoffice.Inet/Settings";
    std::string Items = Item(Inet, "ooInetProxyType", "2");
    for (const char* Protocol : {"HTTP", "HTTPS", "FTP"}) {
        Items += Item(Inet, (std::string("ooInet") + Protocol + "ProxyName").c_str(), "127.0.0.1");
        Items += Item(Inet, (std::string("ooInet") + Protocol + "ProxyPort").c_str(), "9");
    }
    Items += Item(Inet, "ooInetNoProxy", "");
    Items += Item("/org.openoffice.Office.Common/Security/Scripting", "BlockUntrustedRefererLinks", "true");
    Items += Item("/org.openoffice.Office.Update/Update", "Enabled", "false");
    return Items;
}

// Writes Text to the new file Path (0600); returns 0 or the errno of the failure.
// Written through a descriptor so a full disk shows as its own errno.
int WriteNewFile(const std::string& Path, const std::string& Text) {
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (Fd < 0) return errno;
    std::size_t Done = 0;
    int Error = 0;
    while (Done < Text.size()) {
        const ssize_t Wrote = ::write(Fd, Text.data() + Done, Text.size() - Done);
        if (Wrote < 0 && errno == EINTR) continue;
        if (Wrote <= 0) {
            Error = Wrote < 0 ? errno : EIO;
            break;
        }
        Done += static_cast<std::size_t>(Wrote);
    }
    if (::close(Fd) != 0 && Error == 0) Error = errno;
    return Error;
}

} // namespace

int SeedProfile(const std::string& UserFolder, bool Offline) {
    // A profile whose extension folder does not name the installed build makes the
    // office set that folder up and then end with "restart me" on its first start,
    // which costs a whole second start; naming it spares that.
    if (const std::string Build = InstalledOfficeBuild(); !Build.empty()) {
        if (::mkdir((UserFolder + "extensions").c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (const int Error = WriteNewFile(UserFolder + "extensions/buildid", Build); Error != 0) return Error;
    }
    std::string Items;
    if (const std::string Version = InstalledOfficeVersion(); !Version.empty())
        Items += Item("/org.openoffice.Setup/Product", "ooSetupLastVersion", Version);
    if (Offline) Items += OfflineItems();
    if (Items.empty()) return 0;
    const std::string Text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                             "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" +
                             Items + "</oor:items>\n";
    return WriteNewFile(UserFolder + "registrymodifications.xcu", Text);
}

} // namespace vellora
