// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>

#include "convert/ConversionJob.h"

namespace vellora::cli {

// --pages picture|vector on the commands whose pages the office makes.
void AddPagesOption(CLI::App& Sub, PageKind& Pages);

} // namespace vellora::cli
