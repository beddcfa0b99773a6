// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/OwnModules.h"

#include "platform/system/PlatformError.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>

namespace vellora {
namespace {

// Derives the module folder from the running executable's path, loads a module from there on first
// request and looks up symbols in it. The handles sit in a static map under one mutex, so
// concurrent callers share them.
std::string ModuleFolder() {
    std::error_code Error;
    const std::string Program = std::filesystem::read_symlink("/proc/self/exe", Error).string();
    // The closing slash keeps a program in "/src/build2" from matching a build tree "/src/build".
    const std::string BuildTree = VELLORA_BUILD_TREE "/";
    if (!Error && Program.compare(0, BuildTree.size(), BuildTree) == 0) return VELLORA_MODULES_BUILT;
    return std::filesystem::path(Program).parent_path().string() + "/" VELLORA_MODULES_FROM_PROGRAMS;
}

} // namespace

void* OwnModuleSymbol(const std::string& FileName, const char* Symbol) {
    static std::mutex Lock;
    static std::map<std::string, void*> Loaded;
    const std::lock_guard Guard(Lock);
    // A reference into the map: a failed load leaves it null, so the next call tries again.
    void*& Module = Loaded[FileName];
    const std::string Path = ModuleFolder() + "/" + FileName;
    // RTLD_NOW makes unresolved functions fail here, where they can be reported, not at a later
    // call.
    if (!Module) Module = ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Module) {
        const char* Reason = ::dlerror();
        throw ESystemError("The converter's module " + Path + " cannot be loaded (" +
                           (Reason ? Reason : "unknown reason") + "); reinstall the converter");
    }
    void* Address = ::dlsym(Module, Symbol);
    if (!Address)
        throw ESystemError("The converter's module " + Path + " is not this version's; reinstall the converter");
    return Address;
}

} // namespace vellora
