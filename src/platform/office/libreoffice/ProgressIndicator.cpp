// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/office/libreoffice/ProgressIndicator.h"

#include "platform/office/libreoffice/OfficeProcess.h"

namespace vellora {

void ProgressIndicator::Moved() {
    ++Reports_;
    Process_.NoteProgress();
}

void ProgressIndicator::start(const rtl::OUString&, sal_Int32) {
    Moved();
}

void ProgressIndicator::end() {
    Moved();
}

void ProgressIndicator::setText(const rtl::OUString&) {
    Moved();
}

void ProgressIndicator::setValue(sal_Int32) {
    Moved();
}

void ProgressIndicator::reset() {
    Moved();
}

} // namespace vellora
