/*
 * RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps them out of the global
 * namespace. dladdr names the file holding an address.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace DynamicLibrary {
void* open(const std::filesystem::path& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* symbol(void* library, const char* name) { return dlsym(library, name); }

std::filesystem::path folderOf(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}
}
