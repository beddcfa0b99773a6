// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

#include <com/sun/star/task/XInteractionHandler.hpp>
#include <cppuhelper/implbase1.hxx>

namespace vellora {

// Answers every question the office asks while it opens a document, always in
// the negative (abort where offered, else disapprove), and notes what was asked:
// a password, or whether to repair a damaged file. Nobody is there to type a
// password, and "repairing" would convert something other than the user's file.
// The office calls it from its own thread over the connection.
class RefusingInteractionHandler final : public cppu::WeakImplHelper1<css::task::XInteractionHandler> {
public:
    void SAL_CALL handle(const css::uno::Reference<css::task::XInteractionRequest>& Request) override;

    // The office asked for a password to open the document.
    bool AskedForPassword() const { return Password_; }
    // The office found the file's structure broken and offered to repair it.
    bool FoundItBroken() const { return Broken_; }

private:
    std::atomic<bool> Password_{false};
    std::atomic<bool> Broken_{false};
};

} // namespace vellora
