/*
 * Wraps dlopen, dlsym and dlclose: Load returns null with the loader's message in failure, and the
 * library stays loaded until its SharedLibrary is destroyed.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

std::unique_ptr<SharedLibrary> SharedLibrary::Load(const std::string& path, std::string* failure) {
  // RTLD_LOCAL keeps this library's symbols out of other libraries' lookups.
  void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* text = ::dlerror();
    *failure = text != nullptr ? text : "cannot be loaded";
    return nullptr;
  }
  return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() { ::dlclose(handle_); }

void* SharedLibrary::Symbol(const std::string& name) const { return ::dlsym(handle_, name.c_str()); }

}  // namespace platform
