// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PagesOption.h"

#include <map>

namespace vellora::cli {

// Registers --pages and maps its word, in upper or lower case, to a PageKind. Parsing writes Pages
// only when the option is given, so the caller's initial value is the default.
void AddPagesOption(CLI::App& Sub, PageKind& Pages) {
    const std::map<std::string, PageKind> Kinds{{"picture", PageKind::Picture}, {"vector", PageKind::Vector}};
    Sub.add_option("--pages", Pages,
                   "picture: each page a picture the office renders (default); "
                   "vector: the office's own pages, sharp at any zoom and small, their words real text")
        ->transform(CLI::CheckedTransformer(Kinds, CLI::ignore_case))
        ->option_text("picture|vector");
}

} // namespace vellora::cli
