// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>

#include <com/sun/star/task/XStatusIndicator.hpp>
#include <cppuhelper/implbase1.hxx>

namespace vellora {

class OfficeProcess;

// Handed to the office with a load (or an export whose writing cannot be
// watched): each time the office reports progress, the watchdog's time limit
// starts again, so a long document that keeps moving is not stopped while one
// that stalls is. The office calls it from its
// own thread over the connection; the process must outlive the call it serves.
class ProgressIndicator final : public cppu::WeakImplHelper1<css::task::XStatusIndicator> {
public:
    explicit ProgressIndicator(OfficeProcess& Process) : Process_(Process) {}

    void SAL_CALL start(const rtl::OUString& Text, sal_Int32 Range) override;
    void SAL_CALL end() override;
    void SAL_CALL setText(const rtl::OUString& Text) override;
    void SAL_CALL setValue(sal_Int32 Value) override;
    void SAL_CALL reset() override;

    // How many reports the office made.
    int Reports() const { return Reports_; }

private:
    void Moved();

    OfficeProcess& Process_;
    std::atomic<int> Reports_{0};
};

} // namespace vellora
