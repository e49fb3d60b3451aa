#include "platform/engine/shared_library.h"

#include <dlfcn.h>

namespace ws {

SharedLibrary SharedLibrary::Open(const char* soname, std::string* error) {
    SharedLibrary library;
    // Bound at once, so that a missing function shows here and not in the middle of a frame.
    library.handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    library.name_ = soname;
    if (!library.handle_ && error) {
        const char* why = dlerror();
        *error = why ? why : "cannot open " + library.name_;
    }
    return library;
}

void* SharedLibrary::Find(const char* symbol, std::string* error) const {
    if (!handle_) {
        if (error) *error = name_ + " is not open";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle_, symbol);
    if (!address && error) *error = name_ + " has no " + symbol;
    return address;
}

}  // namespace ws
