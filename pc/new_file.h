// A new file that appears whole or not at all, and never in place of anything:
// the bytes go first to a temporary file created exclusively in the same
// directory (so a link or FIFO planted there is never opened or followed),
// which then takes its name only while no entry has that name (renameat2 with
// RENAME_NOREPLACE, or link() where a file system lacks it). The temporary
// file is removed on every way out that did not name it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

class NewFile {
 public:
  // Writes `bytes` to a hidden temporary file in the directory open as `dir_fd`
  // (which must stay open while this object lives). error() says whether it worked.
  NewFile(int dir_fd, std::string_view bytes);
  // The same for a file written piece by piece: `write` gets the temporary
  // file's descriptor and returns 0, or an errno (ECANCELED for a stop), which
  // error() then gives and which keeps the file from being named.
  NewFile(int dir_fd, const std::function<int(int fd)>& write);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // 0, or the errno of the first failure.
  int error() const { return error_; }
  // Gives the file `name` in the directory: 0 once it has it; EEXIST when an
  // entry of that name exists (the file stays unnamed and may try another
  // name); another errno when it cannot be named.
  int take_name(const std::string& name);

 private:
  int dir_fd_;
  std::string temporary_;  // "" once named or never created
  int error_ = 0;
};
