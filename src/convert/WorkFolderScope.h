#pragma once

#include <functional>
#include <string>
#include <vector>

#include "convert/ConversionContext.h"

namespace vellora {

// The per-user working folder for intermediate pictures: the temporary folder
// followed by "Paltrigo-" and the user's numeric id, ending with '/'. The id keeps
// users apart in a shared /tmp; the folder is created private (0700) when used.
std::string DefaultWorkFolder();

// Runs one conversion the way the Convert command does: refuses a working folder that
// is a link or someone else's, empties Context.WorkFolder and creates it afresh as a
// private folder, runs Driver, and empties the folder again, also when Driver throws
// (the error then propagates). The files named in Keep (the sources) are spared
// when the folder is emptied, so a picture that lies in the working folder survives.
// Conversions sharing the folder wait for one another (a lock file beside it).
void RunConvertCommand(const ConversionContext& Context, const std::vector<std::string>& Keep,
                       const std::function<void()>& Driver);

} // namespace vellora
