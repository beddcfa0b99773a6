// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

#include "platform/pdfread/PdfObjectSource.h"

namespace vellora {

// Gives the object number in our file for an object of the file being copied.
using TRenumber = std::function<int(PdfObjectId)>;

// A value read from another PDF file written in our syntax: names and strings
// escaped as our own, reals as the file wrote them when they are plain decimals
// (else through FormatReal), dictionaries and arrays on one line, and every
// reference through Renumber.
std::string PdfValueText(const PdfValue& Value, const TRenumber& Renumber);

} // namespace vellora
