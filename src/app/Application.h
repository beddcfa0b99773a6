// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace vellora {

// The whole program: the application titled "Vellora Converter" in the Fusion
// style, the main window and the hidden watermark dialog, the file named on the
// command line (as a file manager's "Open with" passes it) put on its page, then
// the event loop. Returns the exit code.
int RunVellora(int Argc, char** Argv);

} // namespace vellora
