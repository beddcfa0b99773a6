// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

#include "platform/office/OfficeBridge.h"

namespace vellora {

class OfficeProcess;
class UnoConnection;

// The real office bridge with Options; what the office module hands the programs
// (OfficeModule.h), and what tests of the real office call directly.
std::unique_ptr<IOfficeBridge> MakeLibreOfficeBridge(OfficeOptions Options = OfficeOptionsFromEnvironment());

// The real office bridge: our own LibreOffice process, started on first use,
// reused for every document until Shutdown (or destruction), started anew when
// an earlier call had to kill it, or between documents once it has grown too big
// or old (OfficeOptions). Not thread-safe: one conversion at a time.
class LibreOfficeBridge final : public IOfficeBridge {
public:
    explicit LibreOfficeBridge(OfficeOptions Options = {});
    ~LibreOfficeBridge() override;

    std::unique_ptr<IPresentation> OpenPresentation(const std::string& Path) override;
    std::unique_ptr<ITextDocument> OpenTextDocument(const std::string& Path) override;
    void Start() override;
    void Refresh() override;
    void Shutdown() override;
    std::string PrivateFolder() const override;

    // For the document kinds' own files (UnoConnection.h): the live connection,
    // starting the office first when none runs. Documents keep a share of it.
    UnoConnection& Connection();
    // Changes the limit of every later call (opening, exporting, closing).
    void SetCallTimeout(std::chrono::milliseconds Timeout);
    // The running office's process id, or -1; for tests and diagnostics.
    int OfficePid() const;

    // How many documents the running office has been asked to open.
    int DocumentsOpened() const { return DocumentsOpened_; }

private:
    // The connection for opening one more document: the running office, or a new
    // one when none runs or the running one is due to be recycled.
    UnoConnection& ConnectionForNextDocument();
    // Whether the office runs with no document open and has grown too big or old.
    bool DueForRecycling() const;

    OfficeOptions Options_;
    int DocumentsOpened_ = 0;
    std::shared_ptr<OfficeProcess> Process_;
    std::shared_ptr<UnoConnection> Connection_;
};

} // namespace vellora
