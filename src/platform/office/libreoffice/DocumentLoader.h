// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include <com/sun/star/lang/XComponent.hpp>

namespace vellora {

class UnoConnection;

// The two kinds of document the bridge opens.
enum class DocumentFamily { Text, Presentation };

// Whether the office's import filter FilterName (as its type detection names it)
// reads documents of Family: Word 2 to 2003, Word 2007 and later, RTF and
// OpenDocument text for text documents; PowerPoint 4 to 2003, PowerPoint 2007 and
// later and OpenDocument presentations for presentations.
bool AcceptsFilter(DocumentFamily Family, std::string_view FilterName);

// Opens Path as the office's own converter does: its type detection picks the
// import filter, which must be one Family accepts; hidden and read-only (no lock
// file, the source never changes), macros and link updates off, every question
// refused. A text document then gets a hidden view, after its comments are
// dropped (the -nogui office has no window to show them in and would abort);
// presentations need no view. Throws OfficeError with one sentence naming Path
// and the cause: missing, empty, of another kind, damaged, password-protected,
// or the office failing on it.
css::uno::Reference<css::lang::XComponent> OpenDocument(UnoConnection& Connection, const std::string& Path,
                                                        DocumentFamily Family);

} // namespace vellora
