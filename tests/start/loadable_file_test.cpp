// Opening a shared object for the loader: which files are refused unloaded
// (what the loader would hang or crash on), and which are opened, to be loaded
// or refused by the loader itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "start/loadable_file.h"

namespace {

namespace fs = std::filesystem;

struct Segment {
  uint32_t type;
  uint64_t offset, size;
};

// An ELF header of this machine's class with the program headers `segments`
// right after it, padded with zeros to `file_size` bytes (or cut there).
std::string elf_object(const std::vector<Segment>& segments, size_t file_size) {
  ElfW(Ehdr) header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_version = EV_CURRENT;
  header.e_phoff = sizeof header;
  header.e_ehsize = sizeof header;
  header.e_phentsize = sizeof(ElfW(Phdr));
  header.e_phnum = static_cast<uint16_t>(segments.size());
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  for (const Segment& s : segments) {
    ElfW(Phdr) program_header{};
    program_header.p_type = s.type;
    program_header.p_offset = s.offset;
    program_header.p_filesz = s.size;
    program_header.p_memsz = s.size;
    bytes.append(reinterpret_cast<const char*>(&program_header), sizeof program_header);
  }
  bytes.resize(file_size);
  return bytes;
}

struct FileCase {
  const char* what;
  std::string contents;
  const char* refusal;  // what the reason says after the file's name; nullptr: opened
};

class LoadableFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("cplane-loadable-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // open_loadable_file on `file`: the reason, or "" when it was opened.
  static std::string refusal_of(const std::string& file) {
    std::string reason;
    const int descriptor = open_loadable_file(file, reason);
    if (descriptor < 0) return reason;
    EXPECT_TRUE(reason.empty()) << reason;
    EXPECT_NE(fcntl(descriptor, F_GETFD) & FD_CLOEXEC, 0) << "a program started later would inherit it";
    close(descriptor);
    return "";
  }

  fs::path dir_;
};

TEST_F(LoadableFile, RegularFilesAreRefusedOnlyWhenALoadedSegmentPassesTheirEnd) {
  constexpr size_t at = 4096;  // where the segments begin, past the headers
  const FileCase cases[] = {
      {"segments within the file", elf_object({{PT_LOAD, 0, at}, {PT_LOAD, at, 100}}, 8192), nullptr},
      {"the last segment ends where the file does", elf_object({{PT_LOAD, 0, at}, {PT_LOAD, at, 100}}, at + 100),
       nullptr},
      {"the last segment one byte past the end", elf_object({{PT_LOAD, 0, at}, {PT_LOAD, at, 100}}, at + 99),
       ": file too short: its segments need 4196 bytes, it has 4195"},
      {"an early segment past the end", elf_object({{PT_LOAD, 0, 3 * at}, {PT_LOAD, at, 100}}, 2 * at),
       ": file too short: its segments need 12288 bytes, it has 8192"},
      {"a segment starting past the end", elf_object({{PT_LOAD, 3 * at, 1}}, 2 * at),
       ": file too short: its segments need 12289 bytes, it has 8192"},
      {"a segment with no bytes from the file, placed past its end", elf_object({{PT_LOAD, 3 * at, 0}}, 2 * at),
       nullptr},
      {"a segment whose end is beyond 64 bits", elf_object({{PT_LOAD, 16, UINT64_MAX}}, at), ": file too short"},
      {"a segment not loaded lies past the end", elf_object({{PT_LOAD, 0, 100}, {PT_NOTE, 2 * at, 8}}, at), nullptr},
      // Left to the loader, which refuses these from what it reads.
      {"an empty file", "", nullptr},
      {"text", "not a library\n", nullptr},
      {"program headers cut short", elf_object({{PT_LOAD, 0, 1u << 20}, {PT_LOAD, 0, 1u << 20}}, 100), nullptr},
  };
  for (const FileCase& c : cases) {
    const fs::path file = dir_ / "module.so";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.contents;
    const std::string refusal = refusal_of(file);
    if (c.refusal == nullptr) {
      EXPECT_EQ(refusal, "") << c.what;
    } else {
      EXPECT_EQ(refusal.rfind(file.string() + c.refusal, 0), 0u) << c.what << ": " << refusal;
    }
  }
}

TEST_F(LoadableFile, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  const fs::path fifo = dir_ / "fifo.so", directory = dir_ / "directory.so", missing = dir_ / "missing.so";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(directory);
  // A FIFO nobody writes: an open that waits for a writer would wait for good;
  // the test opens it for writing itself when the minute is up, to end the wait.
  auto refused = std::async(std::launch::async, [&] { return refusal_of(fifo); });
  if (refused.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    ADD_FAILURE() << "opening a FIFO waited for a writer";
  }
  EXPECT_EQ(refused.get(), fifo.string() + ": not a regular file");
  EXPECT_EQ(refusal_of(directory), directory.string() + ": not a regular file");
  EXPECT_EQ(refusal_of(missing), missing.string() + ": cannot open shared object file: No such file or directory");
}

TEST(LoaderPath, NamesTheDescriptorItself) {
  const int descriptor = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  struct stat through_name, opened;
  ASSERT_EQ(stat(loader_path_of(descriptor).c_str(), &through_name), 0);
  ASSERT_EQ(fstat(descriptor, &opened), 0);
  EXPECT_EQ(through_name.st_rdev, opened.st_rdev);
  EXPECT_EQ(through_name.st_ino, opened.st_ino);
  close(descriptor);
}

}  // namespace
