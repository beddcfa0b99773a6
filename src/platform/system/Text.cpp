// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/Text.h"

namespace vellora {

std::string UpperAscii(std::string Text) {
    for (char& C : Text)
        if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
    return Text;
}

} // namespace vellora
