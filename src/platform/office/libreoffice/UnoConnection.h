// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include "platform/office/OfficeBridge.h"
#include "platform/office/libreoffice/OfficeProcess.h"

namespace vellora {

// The office did not finish a step within its time limit and was stopped.
class OfficeTimeoutError : public OfficeError {
public:
    using OfficeError::OfficeError;
};

// Our UNO connection to one running OfficeProcess. Every call into the office goes
// through Guarded, which puts it under the time limit and turns every failure into
// an OfficeError with a message for the user. Documents share it, so one may
// outlive the office it was opened in, or the bridge.
class UnoConnection {
public:
    // Connects, waiting for the office to accept (restarting it once when a fresh
    // profile asks for that). Throws OfficeError when it does not come up in time.
    explicit UnoConnection(std::shared_ptr<OfficeProcess> Process);

    const css::uno::Reference<css::uno::XComponentContext>& Context() const { return Context_; }
    const css::uno::Reference<css::frame::XDesktop2>& Desktop() const { return Desktop_; }
    OfficeProcess& Process() { return *Process_; }
    // Whether the office this connection was made to still runs (the process
    // may since have been replaced by a new office).
    bool Alive() const;

    // Runs Call under the call time limit. What names the step for the message
    // ("opening /x/y.ppt"). An OfficeError thrown by Call passes unchanged.
    template <class F>
    auto Guarded(const std::string& What, F&& Call) -> decltype(Call()) {
        return GuardedFor(What, Process_->Options().CallTimeout, std::forward<F>(Call));
    }

    // Guarded with Limit in place of the call time limit; running out of it throws
    // OfficeTimeoutError, the office having been stopped.
    template <class F>
    auto GuardedFor(const std::string& What, std::chrono::milliseconds Limit, F&& Call) -> decltype(Call()) {
        return GuardedFor(What, Limit, OfficeProcess::Moving::Reporting, std::forward<F>(Call));
    }

    // GuardedFor, the limit starting again whenever the office moves on as Shown says.
    template <class F>
    auto GuardedFor(const std::string& What, std::chrono::milliseconds Limit, OfficeProcess::Moving Shown, F&& Call)
        -> decltype(Call()) {
        OfficeProcess::Deadline Watch(*Process_, Limit, Shown);
        try {
            return Call();
        } catch (const css::lang::DisposedException& E) {
            // The office went away under the call: give its end a moment to show.
            if (Alive()) Process_->WaitForExit(std::chrono::seconds(2));
            ThrowFailure(What, {}, Watch.TimedOut() ? std::optional(Limit) : std::nullopt);
        } catch (const css::uno::Exception&) {
            // The office's own text is for its developers (source locations,
            // error codes), not for our users.
            ThrowFailure(What, {}, Watch.TimedOut() ? std::optional(Limit) : std::nullopt);
        }
    }

    // Whether the office still answers a call (it may have died while refusing a
    // document, or be on its way out).
    bool Responds();
    // Closes a document; failures are ignored (the office may already be gone).
    void CloseQuietly(const css::uno::Reference<css::lang::XComponent>& Document);

    // When the office came close to its memory limit, the sentence saying that it
    // ran out of memory while What, having stopped it so the next document starts
    // afresh; else "".
    std::string OutOfMemory(const std::string& What);

    // Asks the office to end and waits a little for it.
    void Terminate(std::chrono::milliseconds Wait);

    // file:// URL of a local path (made absolute).
    static rtl::OUString FileUrl(const std::string& Path);
    static rtl::OUString ToOUString(const std::string& Utf8);
    static std::string ToUtf8(const rtl::OUString& Text);

private:
    // Throws the error for a failed step; TimedOutAfter is the limit the watchdog
    // stopped the office at, when it did.
    [[noreturn]] void ThrowFailure(const std::string& What, const rtl::OUString& Message,
                                   std::optional<std::chrono::milliseconds> TimedOutAfter);

    std::shared_ptr<OfficeProcess> Process_;
    pid_t Pid_ = -1; // the office connected to
    css::uno::Reference<css::uno::XComponentContext> Context_;
    css::uno::Reference<css::frame::XDesktop2> Desktop_;
};

} // namespace vellora
