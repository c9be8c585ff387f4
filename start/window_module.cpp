#include "start/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/window/window_entry.h"

namespace {

// The directory of the running executable ("" when the system does not say).
std::string executable_directory() {
  std::vector<char> path(4096);
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
  std::string directory(path.data(), static_cast<size_t>(length));
  return directory.substr(0, directory.rfind('/') + 1);
}

// Where the module may be, in the order tried.
std::vector<std::string> module_candidates() {
  const std::string here = executable_directory();
  if (here.empty()) return {window_module_file};  // the loader's own search
  return {here + window_module_file, here + CPLANE_WINDOW_MODULE_DIR "/" + window_module_file};
}

// The first candidate that exists, or the first one when none does, with the
// others named in `elsewhere`.
std::string module_file(std::string& elsewhere) {
  const std::vector<std::string> candidates = module_candidates();
  for (const std::string& file : candidates) {
    if (access(file.c_str(), F_OK) == 0) return file;
  }
  for (size_t i = 1; i < candidates.size(); ++i) elsewhere += " (nor " + candidates[i] + ")";
  return candidates.front();
}

WindowEntry load_entry() {
  static WindowEntry entry = nullptr;
  if (entry) return entry;
  std::string elsewhere;
  const std::string file = module_file(elsewhere);
  void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    throw WindowModuleMissing("the window cannot be shown: " + (why ? std::string(why) : file + ": cannot be loaded") +
                              elsewhere);
  }
  entry = reinterpret_cast<WindowEntry>(dlsym(module, window_entry_name));
  if (!entry) {
    dlclose(module);
    throw WindowModuleMissing("the window cannot be shown: " + file + " has no " + window_entry_name);
  }
  return entry;
}

}  // namespace

std::unique_ptr<Presentation> load_window_presentation() {
  Presentation* window = load_entry()(window_interface_version);
  if (!window) {
    throw WindowModuleMissing(std::string("the window cannot be shown: ") + window_module_file +
                              " is from another build of the program");
  }
  return std::unique_ptr<Presentation>(window);
}
