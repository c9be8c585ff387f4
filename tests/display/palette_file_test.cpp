// Palette files: which integers fill the table, where reading stops, and the
// files that are refused without hanging or harming the table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/colour_tables.h"
#include "display/palette_file.h"
#include "pc/user_message.h"
#include "program/program_session.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own copy of built-in table 7, so an entry that reading leaves alone still has
// a known value. The process id in the directory name keeps tests running in parallel processes
// from removing each other's files.
class PaletteFile : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("cplane-palette-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::copy(std::begin(builtin_colour_tables[7]), std::end(builtin_colour_tables[7]), table_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path write_file(const std::string& name, const std::string& contents) {
    const fs::path file = dir_ / name;
    // Binary mode keeps control bytes and line ends as given. The temporary stream closes at the
    // end of this statement, so the contents are complete before a test reads the file.
    std::ofstream(file, std::ios::binary) << contents;
    return file;
  }
  // The table after reading: entries given, the rest as built in.
  std::vector<int16_t> expected(std::vector<int16_t> first) const {
    // Given {3, 2}, this keeps 3 and 2 and appends entries 2 to 31 of table 7.
    for (size_t i = first.size(); i < band_count; ++i) first.push_back(builtin_colour_tables[7][i]);
    return first;
  }
  std::vector<int16_t> table() const { return {std::begin(table_), std::end(table_)}; }

  fs::path dir_;
  ColourTable table_;
  HeadlessSession session_{""};  // the PC that reports a file refused
};

// Whether `text` is exactly the pieces one after another, compared in place.
bool is_sequence(std::string_view text, std::initializer_list<std::string_view> pieces) {
  // Each piece must match at the front of what is left and is then cut off, so a gap, a wrong
  // order or trailing text fails.
  for (std::string_view piece : pieces) {
    if (!text.starts_with(piece)) return false;
    text.remove_prefix(piece.size());
  }
  return text.empty();
}

// Whether `error` is the one line "NAME: cannot read palette file "FILE": REASON".
bool is_refusal(std::string_view error, std::string_view file, std::string_view reason) {
  return is_sequence(error, {program_name(), ": cannot read palette file \"", file, "\": ", reason, "\n"});
}

std::string numbers_from(int first, int count) {
  std::string s;
  // Five numbers go on a line, so a reader has to carry on across line ends to get them all.
  for (int i = 0; i < count; ++i) s += std::to_string(first + i) + (i % 5 == 4 ? "\n" : " ");
  return s;
}

TEST_F(PaletteFile, ReadsIntegersAsFormattedInputDoes) {
  struct Case {
    std::string contents;
    std::vector<int16_t> first_entries;  // the rest keep their values
  };
  std::vector<int16_t> forty;
  // Only 32 values are expected from the 40 in the file: reading ends when the table is full, and
  // 132 to 139 are not stored.
  for (int i = 0; i < 32; ++i) forty.push_back(static_cast<int16_t>(100 + i));
  // Values beyond 16 bits are clamped, so 40000 becomes 32767 and -40000 becomes -32768. Reading
  // stops at the first thing that is not a number, keeping what came before: "12abc 5" stores 12
  // and never reaches the 5. Stopping early, even on an empty file, still counts as success.
  const Case cases[] = {
      {numbers_from(100, 40), forty},
      {"3 2 word 7 8", {3, 2}},
      {"  +5\t-6\r\n7\f\v8\n", {5, -6, 7, 8}},
      {"40000 -40000 99999999999999999999999 -99999999999999999999 32767 -32768 -0 007",
       {32767, -32768, 32767, -32768, 32767, -32768, 0, 7}},
      {"18446744073709551621 -18446744073709551621", {32767, -32768}},  // 2^64 + 5: no wrap-around
      {"12abc 5", {12}},
      {"1 - 5", {1}},
      {"1 +", {1}},
      {"1,2", {1}},
      {"1 0x10 4", {1, 0}},
      {"", {}},
      {std::string(4094, ' ') + "12345 6", {12345, 6}},  // a number across the read buffer's end
  };
  for (const Case& c : cases) {
    // Without this reset, entries stored by the previous case would show up in the tail that
    // should be unchanged.
    std::copy(std::begin(builtin_colour_tables[7]), std::end(builtin_colour_tables[7]), table_);
    EXPECT_TRUE(read_palette_file(write_file("p.txt", c.contents).string(), table_)) << c.contents;
    EXPECT_EQ(table(), expected(c.first_entries)) << c.contents;
  }
}

TEST_F(PaletteFile, RefusesWhatIsNotAReadableRegularFileWithOneLine) {
  const fs::path fifo = dir_ / "fifo";
  // If the fifo were not created, its case would report a missing file instead of testing the
  // wait.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::string reason;
  };
  const Case cases[] = {
      {(dir_ / "missing.txt").string(), "No such file or directory"},
      {dir_.string(), "Is a directory"},
      {fifo.string(), "Not a regular file"},  // no writer: must not wait for one
      {"/dev/zero", "Not a regular file"},
      {std::string(5000, 'n'), "File name too long"},  // shown shortened
      {"bad\033[2Jname\n", "No such file or directory"},  // shown with its control bytes escaped
      {"", "No such file or directory"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(read_palette_file(c.name, table_));
    const std::string error = testing::internal::GetCapturedStderr();
    // The expected name goes through shown_in_message too, so the shortened and escaped names are
    // compared in the form the user sees.
    EXPECT_TRUE(is_refusal(error, shown_in_message(c.name), c.reason)) << error;
    EXPECT_EQ(table(), expected({}));
  }
}

TEST_F(PaletteFile, RefusesAnUnreadableFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads a file whatever its mode";
  const fs::path file = write_file("locked.txt", "1 2 3");
  // The mode is dropped only after the contents are written. TearDown can still delete the file,
  // because that depends on the directory's permissions.
  fs::permissions(file, fs::perms::none);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(read_palette_file(file.string(), table_));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Permission denied"), std::string::npos);
  EXPECT_EQ(table(), expected({}));
}

// load_palette_file: the prompt on a cleared screen, then names of any length.
TEST_F(PaletteFile, PromptsForTheNameAndTakesLongNames) {
  const std::string long_name = "a-palette-file-whose-name-is-far-beyond-seventeen-characters.txt";
  struct Case {
    fs::path file;
    bool exists;
  };
  const Case cases[] = {
      {write_file("short.txt", numbers_from(1, 32)), true},
      {write_file(long_name, numbers_from(1, 32)), true},
      {dir_ / (std::string(250, 'x') + ".txt"), false},
  };
  for (const Case& c : cases) {
    // The key script is the name in double quotes, ending in a backslash and an n as two
    // characters, which stand for the Enter key.
    std::string keys = "\"";
    keys += c.file.native();
    keys += "\\n\"";
    auto pc = program_session(keys);
    testing::internal::CaptureStderr();
    // The run ends with 0 even when the file is missing; that failure shows only on stderr and in
    // the unchanged table.
    EXPECT_EQ(pc.run([] { load_palette_file(4); }), 0);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(is_sequence(pc.transcript(), {"\f\n\n\n\tEnter palette file name  ", c.file.native(), "\n"}))
        << pc.transcript();
    // Only table 4 may change, and its entry b becomes b + 1 because the files hold 1 to 32. The
    // missing file comes after two successful loads and still expects built-in values, so each new
    // session has to start with fresh tables.
    for (int t = 0; t < colour_table_count; ++t)
      for (int b = 0; b < band_count; ++b)
        EXPECT_EQ(colour_tables[t][b], t == 4 && c.exists ? b + 1 : builtin_colour_tables[t][b]);
    EXPECT_EQ(error.empty(), c.exists) << error;
  }
}

}  // namespace
