#pragma once

#include <string>

namespace vellora {

// The per-user working folder for intermediate pictures: the temporary folder
// followed by "Paltrigo-" and the user's numeric id, ending with '/'. The id keeps
// users apart in a shared /tmp; the folder is created private (0700) when used.
std::string DefaultWorkFolder();

} // namespace vellora
