#include "start/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/user_message.h"
#include "pc/window/window_entry.h"
#include "start/loadable_file.h"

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
  for (size_t i = 1; i < candidates.size(); ++i) elsewhere += " (nor " + shown_in_message(candidates[i]) + ")";
  return candidates.front();
}

// Every mention of `alias` in `text` replaced by `name`.
std::string naming(std::string text, const std::string& alias, const std::string& name) {
  for (size_t at = text.find(alias); at != std::string::npos; at = text.find(alias, at + name.size()))
    text.replace(at, alias.size(), name);
  return text;
}

// The loader's handle of `file`, opened as open_loadable_file allows; a name
// without a directory is left to the loader's own search.
void* open_module(const std::string& file, const std::string& elsewhere) {
  const auto refused = [&](const std::string& reason) {
    // The reason names a path and repeats the loader's text: both are shown
    // as outside text is, so that neither can drive the terminal.
    return WindowModuleMissing("the window cannot be shown: " + shown_in_message(reason, 512) + elsewhere);
  };
  if (file.find('/') == std::string::npos) {
    if (void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
    const char* why = dlerror();
    throw refused(why ? why : file + ": cannot be loaded");
  }
  std::string reason;
  const int descriptor = open_loadable_file(file, reason);
  if (descriptor < 0) throw refused(reason);
  // Loaded through the descriptor checked, which stays open as long as the
  // module is loaded (to the end of the process): the loader keeps the name it
  // was given, for dladdr and backtraces.
  const std::string alias = loader_path_of(descriptor);
  if (void* module = dlopen(alias.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
  const char* why = dlerror();
  reason = why ? naming(why, alias, file) : file + ": cannot be loaded";
  close(descriptor);
  throw refused(reason);
}

WindowEntry load_entry() {
  static WindowEntry entry = nullptr;
  if (entry) return entry;
  std::string elsewhere;
  const std::string file = module_file(elsewhere);
  void* module = open_module(file, elsewhere);
  entry = reinterpret_cast<WindowEntry>(dlsym(module, window_entry_name));
  if (!entry) {
    dlclose(module);
    throw WindowModuleMissing("the window cannot be shown: " + shown_in_message(file) + " has no " + window_entry_name);
  }
  return entry;
}

}  // namespace

std::unique_ptr<Presentation> load_window_presentation(const WindowSettings& settings) {
  Presentation* window = load_entry()(window_interface_version, program_name().c_str(), &settings);
  if (!window) {
    throw WindowModuleMissing(std::string("the window cannot be shown: ") + window_module_file +
                              " is from another build of the program");
  }
  return std::unique_ptr<Presentation>(window);
}
