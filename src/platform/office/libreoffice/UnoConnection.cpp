// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/UnoConnection.h"

#include "platform/system/Files.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <rtl/bootstrap.hxx>
#include <rtl/ustring.hxx>

#ifndef VELLORA_LO_PROGRAM_DIR
#define VELLORA_LO_PROGRAM_DIR "/usr/lib/libreoffice/program"
#endif

namespace vellora {
namespace fs = std::filesystem;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

namespace {

// The local UNO runtime, bootstrapped once for the whole process.
Reference<css::uno::XComponentContext> LocalContext() {
    static Reference<css::uno::XComponentContext> Context;
    static std::once_flag Once;
    std::call_once(Once, [] {
        // Without it the client runtime cannot find its type libraries and crashes. Set
        // as the runtime's own setting, not in the environment: other threads (the
        // window's painting among them) read the environment meanwhile.
        rtl::OUString Fundamental;
        osl::FileBase::getFileURLFromSystemPath(VELLORA_LO_PROGRAM_DIR "/fundamentalrc", Fundamental);
        rtl::Bootstrap::setIniFilename(Fundamental);
        try {
            Context = cppu::defaultBootstrap_InitialComponentContext();
        } catch (const css::uno::Exception& E) {
            throw OfficeError("Cannot load the office's connection libraries: " + UnoConnection::ToUtf8(E.Message));
        }
    });
    if (!Context.is()) throw OfficeError("Cannot load the office's connection libraries");
    return Context;
}

std::string Seconds(std::chrono::milliseconds Time) {
    std::ostringstream Text;
    Text << static_cast<double>(Time.count()) / 1000.0;
    return Text.str();
}

std::string LogTail(const std::string& Folder) {
    std::string Text = ReadWholeFile(Folder + "office.log");
    if (Text.size() > 300) Text = Text.substr(Text.size() - 300);
    while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\r')) Text.pop_back();
    return Text;
}

// A fresh profile makes the office end once right after start, asking to be run again.
constexpr int RestartRequested = 81;

} // namespace

UnoConnection::UnoConnection(std::shared_ptr<OfficeProcess> Process) : Process_(std::move(Process)) {
    const auto Local = LocalContext();
    const auto Limit = Process_->Options().StartTimeout;
    const auto Until = std::chrono::steady_clock::now() + Limit;
    const std::string Url = Process_->ConnectionUrl();
    int Restarts = 0;
    int Crashes = 0;
    OfficeProcess::Deadline Watch(*Process_, Limit);
    try {
        auto Resolver = css::bridge::UnoUrlResolver::create(Local);
        for (;;) {
            try {
                Context_.set(Resolver->resolve(ToOUString(Url)), UNO_QUERY_THROW);
                break;
            } catch (const css::connection::NoConnectException&) {}
            if (!Process_->IsRunning()) {
                const int Status = Process_->ExitStatus();
                if (!Watch.TimedOut() && WIFEXITED(Status) && WEXITSTATUS(Status) == RestartRequested &&
                    Restarts++ < 2) {
                    Process_->Restart();
                    continue;
                }
                if (Watch.TimedOut()) break;
                if (const std::string Trouble = Process_->StartTrouble(); !Trouble.empty())
                    throw OfficeFolderError(Trouble);
                // An office that crashes as it starts (seen now and then with many
                // starting at once) gets one more start; a second crash is reported.
                if (WIFSIGNALED(Status) && Crashes++ < 1) {
                    Process_->Restart();
                    continue;
                }
                std::string Message = "The office (" + Process_->Options().Program + ") ended while starting";
                if (WIFEXITED(Status)) Message += " with exit code " + std::to_string(WEXITSTATUS(Status));
                if (WIFSIGNALED(Status)) Message += ", killed by signal " + std::to_string(WTERMSIG(Status));
                const std::string Tail = LogTail(Process_->PrivateFolder());
                if (!Tail.empty()) Message += ": " + Tail;
                throw OfficeError(Message);
            }
            if (std::chrono::steady_clock::now() >= Until) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (const std::string Trouble = Process_->StartTrouble(); !Context_.is() && !Trouble.empty())
            throw OfficeFolderError(Trouble);
        if (!Context_.is())
            throw OfficeError("The office (" + Process_->Options().Program + ") did not start within " +
                              Seconds(Limit) + " seconds; it was stopped");
        Desktop_ = css::frame::Desktop::create(Context_);
        Pid_ = Process_->Pid();
        Process_->RecordPipes();
    } catch (const css::uno::Exception& E) {
        ThrowFailure("starting", E.Message, Watch.TimedOut() ? std::optional(Limit) : std::nullopt);
    }
}

void UnoConnection::ThrowFailure(const std::string& What, const rtl::OUString& Message,
                                 std::optional<std::chrono::milliseconds> TimedOutAfter) {
    if (TimedOutAfter) {
        // Killed by the watchdog; reaped before we report, so nothing is left running.
        Process_->WaitForExit(std::chrono::seconds(5));
        throw OfficeTimeoutError("The office did not answer within " + Seconds(*TimedOutAfter) + " seconds while " +
                                 What + "; it was stopped (set VELLORA_OFFICE_TIMEOUT=seconds to allow more)");
    }
    if (std::string Memory = OutOfMemory(What); !Memory.empty()) throw OfficeError(Memory);
    if (std::string Full = Process_->FullDiskWhile(What); !Full.empty()) throw OfficeError(Full);
    if (!Alive()) throw OfficeError("The office ended unexpectedly while " + What);
    std::string Text = ToUtf8(Message);
    throw OfficeError("The office failed while " + What + (Text.empty() ? "" : ": " + Text));
}

std::string UnoConnection::OutOfMemory(const std::string& What) {
    if (!Process_->NearMemoryLimit()) return {};
    if (Alive()) {
        Process_->Kill();
        Process_->WaitForExit(std::chrono::seconds(5));
    }
    return "The office ran out of memory while " + What + ": it may take at most " +
           std::to_string(Process_->MemoryLimit() >> 20) + " MiB (set VELLORA_OFFICE_MEMORY=MiB to allow more)";
}

bool UnoConnection::Responds() {
    if (!Alive()) return false;
    try {
        Guarded("checking that it still runs", [&] { return Context_->getServiceManager(); });
        return true;
    } catch (const OfficeError&) {
        return false;
    }
}

void UnoConnection::CloseQuietly(const Reference<css::lang::XComponent>& Document) {
    if (!Document.is() || !Alive()) return;
    try {
        Guarded("closing a document", [&] {
            Reference<css::util::XCloseable> Closeable(Document, css::uno::UNO_QUERY);
            if (Closeable.is())
                Closeable->close(true);
            else
                Document->dispose();
        });
    } catch (const std::exception&) {}
}

bool UnoConnection::Alive() const {
    return Process_->IsRunning() && Process_->Pid() == Pid_;
}

void UnoConnection::Terminate(std::chrono::milliseconds Wait) {
    if (!Alive()) return;
    try {
        OfficeProcess::Deadline Limit(*Process_, Wait);
        Desktop_->terminate();
    } catch (const css::uno::Exception&) {
        // The office disposes our bridge as it goes: expected.
    }
    Process_->WaitForExit(Wait);
}

rtl::OUString UnoConnection::FileUrl(const std::string& Path) {
    std::error_code Ec;
    const std::string Absolute = fs::absolute(Path, Ec).lexically_normal().string();
    rtl::OUString Url;
    if (osl::FileBase::getFileURLFromSystemPath(ToOUString(Absolute), Url) != osl::FileBase::E_None)
        throw OfficeError("Cannot name " + Path + " for the office");
    return Url;
}

rtl::OUString UnoConnection::ToOUString(const std::string& Utf8) {
    return rtl::OUString(Utf8.data(), static_cast<sal_Int32>(Utf8.size()), RTL_TEXTENCODING_UTF8);
}

std::string UnoConnection::ToUtf8(const rtl::OUString& Text) {
    const rtl::OString Bytes = rtl::OUStringToOString(Text, RTL_TEXTENCODING_UTF8);
    return std::string(Bytes.getStr(), static_cast<std::size_t>(Bytes.getLength()));
}

} // namespace vellora
