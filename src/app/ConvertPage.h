// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "convert/ConversionOptions.h"
#include "convert/SourceKindTable.h"

class QLineEdit;

namespace vellora {

// One page of the window that converts a kind of source: which kind, the edits that
// hold its source and target, and how its own controls fill a request's options.
// Browse, a dropped file and Convert all read the page through this, so a page's
// behaviour is decided here once.
struct ConvertPage {
    const SourceKind* Kind = nullptr;
    QLineEdit* Source = nullptr;
    QLineEdit* Target = nullptr;
    // The picture page describes a chosen file before it proposes the target, and
    // proposes none when the file cannot be read; the others propose it first.
    bool DescribesFirst = false;
    // Writes the page's own controls into Options (the shared controls are read by
    // the window).
    std::function<void(ConversionOptions&)> FillOptions = [](ConversionOptions&) {};
};

} // namespace vellora
