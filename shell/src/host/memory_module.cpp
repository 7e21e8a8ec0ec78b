#include "host/memory_module.h"

#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "host/unique_fd.h"

namespace orvane {

Result<void*> load_memory_module(std::string const& name, std::string_view bytes, char const* entry)
{
    if (bytes.empty())
        return make_error("the module " + name + " is not in this build");
    // Close-on-exec, so a restart by re-exec does not inherit it; sealable, so that once written no one
    // who can open the descriptor through /proc can change the code it maps.
    UniqueFd file(memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!file.is_open())
        return make_error("cannot load the module " + name + ": memfd_create: " + std::strerror(errno));
    for (size_t written = 0; written < bytes.size();) {
        ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return make_error("cannot load the module " + name + ": write: " + std::strerror(errno));
        written += static_cast<size_t>(n);
    }
    if (fcntl(file.get(), F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0)
        return make_error("cannot load the module " + name + ": sealing: " + std::strerror(errno));
    // Every symbol is bound now, so a module that does not fit this executable fails here, with the
    // symbol's name, rather than at its first call.
    auto path = "/proc/self/fd/" + std::to_string(file.get());
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return make_error("cannot load the module " + name + ": " + dlerror());
    // Loaded modules stay (GTK cannot be unloaded), and so does their file: the loader knows a module
    // by its path, and a later module on a reused descriptor number would get the earlier one back.
    file.release();
    dlerror();
    void* address = dlsym(handle, entry);
    if (char const* error = dlerror())
        return make_error("cannot load the module " + name + ": " + error);
    if (!address)
        return make_error("cannot load the module " + name + ": " + entry + " is null");
    return address;
}

}
