// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/LibreOfficeBridge.h"

#include "platform/office/libreoffice/OfficeProcess.h"
#include "platform/office/libreoffice/UnoConnection.h"

namespace vellora {

std::unique_ptr<IOfficeBridge> MakeLibreOfficeBridge(OfficeOptions Options) {
    return std::make_unique<LibreOfficeBridge>(std::move(Options));
}

LibreOfficeBridge::LibreOfficeBridge(OfficeOptions Options) : Options_(std::move(Options)) {}

LibreOfficeBridge::~LibreOfficeBridge() {
    Shutdown();
}

UnoConnection& LibreOfficeBridge::Connection() {
    // A connection object can outlive its office, so the process is checked too before the
    // connection is reused.
    if (Connection_ && Process_ && Process_->IsRunning()) return *Connection_;
    // None yet, or an earlier call had to kill it: start afresh.
    Connection_.reset();
    if (!Process_) Process_ = std::make_shared<OfficeProcess>(Options_);
    Process_->Start();
    // The count belongs to one run of the office; a fresh process begins at zero.
    DocumentsOpened_ = 0;
    try {
        Connection_ = std::make_shared<UnoConnection>(Process_);
    } catch (...) {
        // Without a connection the new process is of no use, so it is stopped and the next call
        // starts over.
        Process_->Stop();
        throw;
    }
    return *Connection_;
}

bool LibreOfficeBridge::DueForRecycling() const {
    // Only the bridge holds the connection when no document of it is open.
    const bool Idle = Connection_ && Connection_.use_count() == 1 && Process_ && Process_->IsRunning();
    // With RecycleAfterDocuments at 50, the 51st opening gets a new office, provided the earlier
    // documents are closed. Memory is measured only while that count is not reached.
    return Idle && (DocumentsOpened_ >= Options_.RecycleAfterDocuments ||
                    Process_->ResidentBytes() > Options_.RecycleAboveBytes);
}

UnoConnection& LibreOfficeBridge::ConnectionForNextDocument() {
    if (DueForRecycling()) Shutdown();
    UnoConnection& Live = Connection();
    // Counted after Connection(), which may reset the count, and before the document loads, so a
    // failed opening counts as well.
    ++DocumentsOpened_;
    return Live;
}

void LibreOfficeBridge::Start() {
    Connection();
}

void LibreOfficeBridge::Refresh() {
    if (DueForRecycling()) Shutdown();
    Connection();
}

void LibreOfficeBridge::Shutdown() {
    // Terminate needs the connection, so it comes before the reset. Process_ itself is kept for
    // Connection() to start again.
    if (Connection_) Connection_->Terminate(std::chrono::milliseconds(3000));
    Connection_.reset();
    if (Process_) Process_->Stop();
}

void LibreOfficeBridge::SetCallTimeout(std::chrono::milliseconds Timeout) {
    // Kept in Options_ as well, for a process object created later.
    Options_.CallTimeout = Timeout;
    if (Process_) Process_->SetCallTimeout(Timeout);
}

std::string LibreOfficeBridge::PrivateFolder() const {
    return OfficeProcess::RootFolderOf(Options_);
}

int LibreOfficeBridge::OfficePid() const {
    return Process_ && Process_->IsRunning() ? Process_->Pid() : -1;
}

} // namespace vellora
