// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FileCommand.h"

namespace vellora::cli {

// The kinds with options of their own live in their own files (PictureCommand.cpp,
// ...); a kind without any gets the frame's plain subcommand.
std::unique_ptr<FileCommand> MakePictureCommand(const SourceKind& Kind);
std::unique_ptr<FileCommand> MakePptCommand(const SourceKind& Kind);
std::unique_ptr<FileCommand> MakeWordCommand(const SourceKind& Kind);

namespace {

std::unique_ptr<FileCommand> MakeFileCommand(const SourceKind& Kind) {
    switch (Kind.Kind) {
    case ConversionKind::Picture: return MakePictureCommand(Kind);
    case ConversionKind::Presentation: return MakePptCommand(Kind);
    case ConversionKind::WordDocument: return MakeWordCommand(Kind);
    default: return std::make_unique<FileCommand>(Kind);
    }
}

} // namespace

std::vector<std::unique_ptr<FileCommand>> MakeFileCommands(const SourceKindTable& Table) {
    std::vector<std::unique_ptr<FileCommand>> Commands;
    for (const SourceKind& Kind : Table) Commands.push_back(MakeFileCommand(Kind));
    return Commands;
}

} // namespace vellora::cli
