#include "start/loadable_file.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned char native_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// Reads exactly `length` bytes at `offset`; false when the file holds fewer.
bool read_at(int descriptor, void* into, size_t length, uint64_t offset) {
  auto* bytes = static_cast<char*>(into);
  while (length > 0) {
    const ssize_t got = pread(descriptor, bytes, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got, length -= size_t(got), offset += uint64_t(got);
  }
  return true;
}

// True when [offset, offset + length) lies within a file of `size` bytes.
bool within(uint64_t offset, uint64_t length, uint64_t size) { return length <= size && offset <= size - length; }

// The end of the last byte the loader maps from the file, or 0 when the file is
// not an ELF object of this machine's class whose program headers it holds
// (the loader then refuses it by reading alone).
uint64_t mapped_extent(int descriptor, uint64_t size) {
  ElfW(Ehdr) header;
  if (!read_at(descriptor, &header, sizeof header, 0)) return 0;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != native_class ||
      header.e_phentsize != sizeof(ElfW(Phdr)))
    return 0;
  const uint64_t table = uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
  if (!within(header.e_phoff, table, size)) return 0;
  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!read_at(descriptor, segments.data(), table, header.e_phoff)) return 0;
  uint64_t extent = 0;
  for (const ElfW(Phdr)& segment : segments) {
    // A segment with nothing from the file (all zeros in memory) maps no page of it.
    if (segment.p_type != PT_LOAD || segment.p_filesz == 0) continue;
    // An end beyond what 64 bits hold is past the end of any file.
    const uint64_t end = segment.p_offset + segment.p_filesz;
    extent = std::max(extent, end < segment.p_offset ? UINT64_MAX : end);
  }
  return extent;
}

}  // namespace

int open_loadable_file(const std::string& file, std::string& reason) {
  const int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    reason = file + ": cannot open shared object file: " + std::strerror(errno);
    return -1;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0) {
    reason = file + ": " + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    reason = file + ": not a regular file";
  } else if (const uint64_t extent = mapped_extent(descriptor, uint64_t(status.st_size));
             extent > uint64_t(status.st_size)) {
    reason = file + ": file too short: its segments need " + std::to_string(extent) + " bytes, it has " +
             std::to_string(status.st_size);
  } else {
    return descriptor;
  }
  close(descriptor);
  return -1;
}

std::string loader_path_of(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }
