/*
 * Runs small programs in a headless PC, prints the screen by a scripted key and checks the files
 * that appear. Typically a test passes a key script and a target directory to HeadlessSession,
 * calls run, and reads the print back with libpng or as plain bytes. The tables further down put
 * the directory into a given state, print, and compare its contents by name and bytes. Their
 * rounds share the fixture's directory, so a round empties it and sets it up before constructing
 * its session.
 */
#include "pc/screen_print.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "pc/headless/headless_session.h"
#include "pc/platform.h"
#include "pc/user_message.h"

namespace {

namespace fs = std::filesystem;

// The defaults are also the failure value: width 0 means that the file was missing or libpng gave
// up on it, so a width check doubles as a check that the print is readable.
struct ReadImage {
  int width = 0, height = 0, bit_depth = 0, colour_type = 0;
  std::vector<uint8_t> indices;
  std::vector<Rgb> palette;
  std::vector<std::pair<std::string, std::string>> text;  // the text chunks before the pixels
};

// libpng reports an error by jumping back to the setjmp below instead of returning. The image
// belongs to the caller, so it outlives the jump and the caller can discard what was filled in.
bool read_png_from(FILE* file, ReadImage& image) {
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(reader);
  if (setjmp(png_jmpbuf(reader))) {
    png_destroy_read_struct(&reader, &info, nullptr);
    return false;
  }
  png_init_io(reader, file);
  png_read_info(reader, info);
  image.width = static_cast<int>(png_get_image_width(reader, info));
  image.height = static_cast<int>(png_get_image_height(reader, info));
  image.bit_depth = png_get_bit_depth(reader, info);
  image.colour_type = png_get_color_type(reader, info);
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(reader, info, &colours, &count);
  for (int i = 0; i < count; ++i) image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  png_textp texts = nullptr;
  const int text_count = png_get_text(reader, info, &texts, nullptr);
  for (int i = 0; i < text_count; ++i) image.text.emplace_back(texts[i].key, texts[i].text);
  // One byte a pixel, row after row, so pixel (x, y) is at y * width + x. No conversion is asked
  // of libpng, so this layout relies on an 8-bit palette image.
  image.indices.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) png_read_row(reader, image.indices.data() + static_cast<size_t>(y) * image.width, nullptr);
  png_destroy_read_struct(&reader, &info, nullptr);
  return true;
}

ReadImage read_png(const fs::path& path) {
  ReadImage image;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return image;
  if (!read_png_from(file, image)) image = ReadImage{};
  std::fclose(file);
  return image;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ScreenPrints : testing::Test {
  fs::path dir;
  void SetUp() override {
    char name[] = "/tmp/cplane-prints-XXXXXX";
    // mkdtemp writes the unique name over the X's in place, so it needs a writable array, copied
    // to dir only afterwards.
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { fs::remove_all(dir); }
};

// The length is given because the string starts with a zero byte, at which the constructor from a
// C string would stop.
const std::string f12("\0\x86", 2);

// Draws a diagonal in colours 0..15 (entry 5 remapped in mode 18), then waits
// for keys until 'q'.
void draw_then_wait(int mode) {
  set_video_mode(static_cast<int16_t>(mode));
  // Red is in the low byte: 0x30, 0x20 and 0x10 are red 48, green 32 and blue 16.
  remap_palette(5, 0x00102030);
  for (int16_t i = 0; i < 40; ++i) {
    set_colour(i % 16);
    set_pixel(i, i);
  }
  // The scripted print key is acted on during this wait, when the drawing is complete. A script
  // needs a 'q', or the session ends the program with status 2 when the input runs out.
  while (read_key() != 'q') {
  }
}

TEST_F(ScreenPrints, GraphicsPrintHoldsIndicesAndShownColours) {
  HeadlessSession session(f12 + "q", {dir});
  EXPECT_EQ(session.run([](int, char**) { draw_then_wait(18); }), 0);
  const ReadImage image = read_png(dir / "screen-001.png");
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  EXPECT_EQ(image.bit_depth, 8);
  EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(image.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(image.palette[i], session.pc().video.shown_colour(i)) << i;
  // Levels are scaled by 255 / 63 and rounded: 48 gives 194.3, 32 gives 129.5 and 16 gives 64.8.
  EXPECT_EQ(image.palette[5], (Rgb{194, 130, 65}));  // 6-bit 48, 32, 16
  for (int i = 0; i < 40; ++i) EXPECT_EQ(image.indices[static_cast<size_t>(i) * 640 + i], i % 16) << i;
  EXPECT_EQ(image.indices[1], 0);
}

TEST_F(ScreenPrints, CgaPrintHasFourColoursAndPrintsCount) {
  HeadlessSession session(f12 + "x" + f12 + "q", {dir});
  session.run([](int, char**) {
    set_video_mode(4);
    select_cga_palette(2);
    set_colour(2);
    set_pixel(3, 0);
    while (read_key() != 'q') {
    }
  });
  EXPECT_EQ(session.pc().screen_prints_written(), 2);
  const ReadImage image = read_png(dir / "screen-002.png");
  ASSERT_EQ(image.width, 320);
  const std::vector<Rgb> expected = {{0, 0, 0}, {0x55, 0xFF, 0x55}, {0xFF, 0x55, 0x55}, {0xFF, 0xFF, 0x55}};
  EXPECT_EQ(image.palette, expected);
  EXPECT_EQ(image.indices[3], 2);
  EXPECT_TRUE(fs::exists(dir / "screen-001.png"));
}

TEST_F(ScreenPrints, HerculesPrintIsTheDecodedFrame) {
  HeadlessSession session(f12 + "q", {dir});
  session.run([](int, char**) {
    // The position in this array goes to port 0x3B4 as the register number, the value to 0x3B5.
    // Register 1 asks for 45 columns of 16 dots, which is 720, and register 6 for 87 rows of four
    // scan lines, which is 348.
    const uint8_t crtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
    write_port(0x3BF, 1);
    write_port(0x3B8, 0x0A);
    for (uint8_t i = 0; i < 12; ++i) {
      write_port(0x3B4, i);
      write_port(0x3B5, crtc[i]);
    }
    uint8_t* memory = display_memory_at(0xB000, 0);
    memory[0x2000 + 90] = 0x80;  // scan line 5, dot 0
    while (read_key() != 'q') {
    }
  });
  const ReadImage image = read_png(dir / "screen-001.png");
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 348);
  EXPECT_EQ(image.palette, (std::vector<Rgb>{{0, 0, 0}, {0xFF, 0xFF, 0xFF}}));
  EXPECT_EQ(image.indices[5 * 720], 1);
  EXPECT_EQ(std::count(image.indices.begin(), image.indices.end(), 1), 1);
}

TEST_F(ScreenPrints, TextPrintIsTheScreenWithoutTrailingBlanks) {
  HeadlessSession session(f12 + "q", {dir});
  session.run([](int, char**) {
    console_printf("\n\tSelect   \n");
    while (read_key() != 'q') {
    }
  });
  // The tab moves to column 8 and the blanks after the word are dropped. All 25 rows are written,
  // empty ones as a bare newline: rows 0 and 1 here, rows 2 to 24 by the loop.
  std::string expected = "\n        Select\n";
  for (int i = 2; i < 25; ++i) expected += "\n";
  EXPECT_EQ(read_file(dir / "screen-001.txt"), expected);
}

TEST_F(ScreenPrints, UnwritableDirectoryIsReportedAndTheProgramGoesOn) {
  HeadlessSession session(f12 + "q", {dir / "missing"});
  testing::internal::CaptureStderr();
  const int status = session.run([](int, char**) { draw_then_wait(16); });
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  EXPECT_NE(error.find((dir / "missing" / "screen-001.png").string()), std::string::npos) << error;
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
}

TEST_F(ScreenPrints, PrintKeyNeverReachesTheProgram) {
  // The same key in two script forms, zero byte plus code and the terminal's escape sequence. Both
  // are taken out before the program reads, so its first key is 'z'.
  HeadlessSession session(f12 + "\x1b[24~" + "z", {dir});
  // The second -1 stays, because the session ends the program inside read_key when the script is
  // used up and the assignment is not reached.
  int16_t first = -1, second = -1;
  static int16_t* keys[2];
  keys[0] = &first;
  keys[1] = &second;
  session.run([](int, char**) {
    *keys[0] = read_key();
    *keys[1] = read_key();
  });
  EXPECT_EQ(first, 'z');
  EXPECT_EQ(second, -1);  // input ended before a second key
  EXPECT_EQ(session.pc().screen_prints_written(), 2);
}

TEST_F(ScreenPrints, APngPrintCarriesTheHooksTextAndATextPrintAsksNothing) {
  static int asked;
  // A static keeps its value between runs of the test in one process, as with --gtest_repeat, so
  // it is reset here.
  asked = 0;
  PcHooks hooks;
  hooks.print_text = [] {
    ++asked;
    return PngTextPairs{{"Software", "cplane"}, {"CPLANE_KEYS", "F7 F1 End"}};
  };
  // The first print is made on the text screen, 'x' releases the first read_key, and the second
  // print comes in mode 18. Text and PNG prints share one numbering, so the files are 001.txt and
  // 002.png.
  HeadlessSession session(f12 + "x" + f12 + "q", {dir});
  session.pc().set_hooks(hooks);
  testing::internal::CaptureStderr();
  session.run([](int, char**) {
    read_key();  // the text screen printed
    draw_then_wait(18);
  });
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(fs::exists(dir / "screen-001.txt"));
  const ReadImage image = read_png(dir / "screen-002.png");
  EXPECT_EQ(image.text, (PngTextPairs{{"Software", "cplane"}, {"CPLANE_KEYS", "F7 F1 End"}}));
  ASSERT_EQ(image.palette.size(), 16u);
  EXPECT_EQ(image.indices[641], 1);  // the pixels as without the text
}

TEST_F(ScreenPrints, WithoutTheHookAPrintHasNoText) {
  HeadlessSession session(f12 + "q", {dir});
  testing::internal::CaptureStderr();
  session.run([](int, char**) { draw_then_wait(16); });
  testing::internal::GetCapturedStderr();
  const ReadImage image = read_png(dir / "screen-001.png");
  // Shows that the file was read: a failed read would leave the text empty too and let the next
  // check pass.
  EXPECT_EQ(image.width, 640);
  EXPECT_TRUE(image.text.empty());
}

// A presentation with a place for messages, as the window's title or the
// terminal's spare row.
class MessageShowingPresentation : public Presentation {
 public:
  explicit MessageShowingPresentation(std::vector<std::string>& shown) : shown_(shown) {}
  bool fetch_keys(std::deque<KeyWord>&, bool) override { return false; }
  void show_message(std::string_view line) override { shown_.emplace_back(line); }
  bool shows_messages() const override { return true; }

 private:
  // Not owned: the test declares the vector before the Pc, so it outlives this object.
  std::vector<std::string>& shown_;
};

TEST_F(ScreenPrints, WhereAPrintWentIsShownByThePresentationNotOnStandardError) {
  set_program_name("cplane");
  std::vector<std::string> shown;
  Pc pc(std::make_unique<MessageShowingPresentation>(shown), {dir});
  pc.video.set_mode(13);
  testing::internal::CaptureStderr();
  pc.print_screen();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(shown, std::vector<std::string>{"cplane: screen print written to " + (dir / "screen-001.png").string()});
  EXPECT_EQ(pc.last_screen_print(), dir / "screen-001.png");

  fs::remove_all(dir);  // a failure is an error: on standard error too
  shown.clear();
  testing::internal::CaptureStderr();
  pc.print_screen();
  // The number goes on from the first print although the directory and that file are gone: 002,
  // not 001.
  const std::string error = "cplane: cannot write screen print " + (dir / "screen-002.png").string() +
                            ": No such file or directory";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), error + "\n");
  EXPECT_EQ(shown, std::vector<std::string>{error});
  EXPECT_EQ(pc.last_screen_print(), dir / "screen-001.png");
  fs::create_directory(dir);
}

TEST_F(ScreenPrints, AnOutsideDirectoryNameIsShownEscaped) {
  set_program_name("cplane");
  // ESC ]0; up to BEL is the sequence by which many terminals take a new window title, so the raw
  // name would act on the terminal instead of being shown. The directory is not created, which
  // forces the message.
  const fs::path odd = dir / "a\033]0;title\007";
  HeadlessSession session(f12 + "q", {odd});
  testing::internal::CaptureStderr();
  session.run([](int, char**) { draw_then_wait(16); });
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, "cplane: cannot write screen print " + dir.string() +
                       "/a\\x1B]0;title\\x07/screen-001.png: No such file or directory\n");
}

// ---------------------------------------------------------------- the directory

std::map<std::string, std::string> directory_contents(const fs::path& dir) {
  std::map<std::string, std::string> contents;  // name -> bytes, or "-> target" for a link
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Tested first because the other checks follow a link: a link to a file would be recorded as
    // that file's bytes.
    if (entry.is_symlink()) {
      contents[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_fifo()) {
      // Recorded without opening, since opening a FIFO to read waits for a writer and would hang
      // the test.
      contents[name] = "fifo";
    } else {
      contents[name] = read_file(entry.path());
    }
  }
  return contents;
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// when this returns. An existing file is replaced.
void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

struct DirectoryState {
  const char* what;
  std::function<void(const fs::path&)> set_up;
  std::vector<std::string> written;  // the names of the prints made, in order
};

// What the directory holds before two prints, and where they go: after the
// highest print already there, around names that are not prints, never into or
// through anything that exists.
const DirectoryState directory_states[] = {
    {"empty", [](const fs::path&) {}, {"screen-001.png", "screen-002.png"}},
    {"earlier prints 001..003",
     [](const fs::path& d) {
       for (const char* name : {"screen-001.png", "screen-002.png", "screen-003.png"}) write_text(d / name, name);
     },
     {"screen-004.png", "screen-005.png"}},
    {"a gap", [](const fs::path& d) { write_text(d / "screen-001.png", "1"), write_text(d / "screen-007.png", "7"); },
     {"screen-008.png", "screen-009.png"}},
    {"a text print only", [](const fs::path& d) { write_text(d / "screen-004.txt", "4"); },
     {"screen-005.png", "screen-006.png"}},
    {"past 999", [](const fs::path& d) { write_text(d / "screen-999.png", "9"); },
     {"screen-1000.png", "screen-1001.png"}},
    {"four digits", [](const fs::path& d) { write_text(d / "screen-1234.txt", "x"); },
     {"screen-1235.png", "screen-1236.png"}},
    {"names that are not prints",
     [](const fs::path& d) {
       // Near misses, each for its own reason: two digits, a letter among the digits, another
       // ending, a longer prefix, a suffix, and 19 digits. They count as number 0, so prints start
       // at 001.
       for (const char* name : {"screen-01.png", "screen-0x5.png", "screen-009.jpg", "xscreen-009.png", "screen-009.png~",
                                "screen-1234567890123456789.png"})
         write_text(d / name, name);
     },
     {"screen-001.png", "screen-002.png"}},
    {"a link to a victim file",
     [](const fs::path& d) {
       write_text(d / "victim", "precious");
       // The link takes number 1 by its name alone. Writing through it would change the victim's
       // bytes, which the snapshots would show.
       fs::create_symlink("victim", d / "screen-001.png");
     },
     {"screen-002.png", "screen-003.png"}},
    {"a dangling link", [](const fs::path& d) { fs::create_symlink("planted", d / "screen-001.png"); },
     {"screen-002.png", "screen-003.png"}},
    {"a FIFO", [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "screen-001.png").c_str(), 0600), 0); },
     {"screen-002.png", "screen-003.png"}},
    {"a directory named as a print", [](const fs::path& d) { fs::create_directory(d / "screen-002.png"); },
     {"screen-003.png", "screen-004.png"}},
};

struct DirectoryTable : ScreenPrints {
  // Two prints of a graphics screen; returns standard error.
  std::string print_twice(HeadlessSession& session) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(session.run([](int, char**) { draw_then_wait(16); }), 0);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(DirectoryTable, PrintsGoAfterTheHighestAndNeverIntoWhatExists) {
  set_program_name("cplane");
  for (const DirectoryState& state : directory_states) {
    SCOPED_TRACE(state.what);
    fs::remove_all(dir);
    fs::create_directory(dir);
    state.set_up(dir);
    // Taken after set_up and before the session exists, so a later difference is the work of the
    // prints.
    const auto before = directory_contents(dir);
    HeadlessSession session(f12 + f12 + "q", {dir});
    const std::string error = print_twice(session);

    auto after = directory_contents(dir);
    std::string expected_error;
    for (const std::string& name : state.written) {
      ASSERT_EQ(after.count(name), 1u) << name << "; stderr: " << error;
      EXPECT_EQ(read_png(dir / name).width, 640) << name;
      after.erase(name);
      expected_error += "cplane: screen print written to " + (dir / name).string() + "\n";
    }
    EXPECT_EQ(after, before);  // everything else as it was, and no temporary file left
    EXPECT_EQ(error, expected_error);
    EXPECT_EQ(session.pc().screen_prints_written(), 2);
    EXPECT_EQ(session.pc().last_screen_print(), dir / state.written.back());
  }
}

// Another program (or user) takes the next name between two prints.
const struct {
  const char* what;
  void (*plant)(const fs::path& dir);
} planted_meanwhile[] = {
    {"a file", [](const fs::path& d) { write_text(d / "screen-002.png", "theirs"); }},
    {"a link to a victim",
     [](const fs::path& d) {
       write_text(d / "victim", "precious");
       fs::create_symlink("victim", d / "screen-002.png");
     }},
    {"a dangling link", [](const fs::path& d) { fs::create_symlink("nothing", d / "screen-002.png"); }},
    {"a FIFO", [](const fs::path& d) { mkfifo((d / "screen-002.png").c_str(), 0600); }},
};

TEST_F(ScreenPrints, ANameTakenMeanwhileMovesThePrintToTheNextNumber) {
  // Static so that the entry, which captures nothing, can call it. It refers to the current
  // round's case and is set anew before the session runs.
  static std::function<void()> plant;
  for (const auto& c : planted_meanwhile) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directory(dir);
    plant = [&] { c.plant(dir); };
    HeadlessSession session(f12 + "x" + f12 + "q", {dir});
    testing::internal::CaptureStderr();
    session.run([](int, char**) {
      set_video_mode(16);
      read_key();  // after the first print
      // Print 001 is already on disk, and this call occupies 002. The second print meets the taken
      // name and goes to 003.
      plant();
      while (read_key() != 'q') {
      }
    });
    testing::internal::GetCapturedStderr();
    auto contents = directory_contents(dir);
    EXPECT_EQ(read_png(dir / "screen-001.png").width, 640);
    EXPECT_EQ(read_png(dir / "screen-003.png").width, 640);
    EXPECT_EQ(session.pc().last_screen_print(), dir / "screen-003.png");
    // With the two prints removed, contents holds the planted entries as the second print left
    // them. It is a copy in memory, so the directory can be emptied and planted again for
    // comparison.
    contents.erase("screen-001.png");
    contents.erase("screen-003.png");
    fs::remove_all(dir);
    fs::create_directory(dir);
    c.plant(dir);
    EXPECT_EQ(contents, directory_contents(dir));  // the planted entry as it was planted
  }
}

// Prints that cannot be written leave nothing behind and say which file and why.
struct FailureCase {
  const char* what;
  std::function<bool(const fs::path&)> set_up;  // false: cannot be set up here
  std::string reason;
  // Called after the round and also when set_up returned false, so it must cope with a setup that
  // was not completed.
  std::function<void()> undo = [] {};
};

rlimit saved_file_size_limit;

const FailureCase failure_cases[] = {
    {"a read-only directory",
     [](const fs::path& d) {
       chmod(d.c_str(), 0555);
       return access(d.c_str(), W_OK) != 0;  // root may write anyway
     },
     "Permission denied"},
    {"a full file system (the file size limit)",
     [](const fs::path&) {
       // By default this signal kills a process that writes past the limit. When it is ignored the
       // write fails with EFBIG, the "File too large" expected below.
       signal(SIGXFSZ, SIG_IGN);
       getrlimit(RLIMIT_FSIZE, &saved_file_size_limit);
       rlimit small = saved_file_size_limit;
       // Only the soft limit is lowered; an unprivileged process may raise that again up to the
       // hard limit, which undo relies on.
       small.rlim_cur = 2000;  // past the PNG's first chunks, and room for the captured message
       return setrlimit(RLIMIT_FSIZE, &small) == 0;
     },
     "File too large",
     [] {
       setrlimit(RLIMIT_FSIZE, &saved_file_size_limit);
       signal(SIGXFSZ, SIG_DFL);
     }},
    {"a missing directory", [](const fs::path& d) { return fs::remove_all(d) > 0; }, "No such file or directory"},
};

TEST_F(ScreenPrints, AFailedPrintLeavesNoFileAndNamesItWithTheReason) {
  set_program_name("cplane");
  for (const FailureCase& c : failure_cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directory(dir);
    write_text(dir / "screen-001.png", "earlier");
    if (!c.set_up(dir)) {
      c.undo();
      std::printf("skipped: %s cannot be made here\n", c.what);
      continue;
    }
    HeadlessSession session(f12 + "q", {dir});
    testing::internal::CaptureStderr();
    const int status = session.run([](int, char**) {
      set_video_mode(16);
      uint32_t noise = 1;  // a picture that does not compress to nothing
      for (int16_t y = 0; y < 350; ++y)
        for (int16_t x = 0; x < 640; ++x) {
          // The picture must compress to more than 2000 bytes, or the size limit would not be hit.
          // Unsigned arithmetic wraps at 32 bits; the first step gives 1015568748, whose top four
          // bits make colour 3.
          noise = noise * 1664525u + 1013904223u;
          set_colour(static_cast<int16_t>(noise >> 28));
          set_pixel(x, y);
        }
      while (read_key() != 'q') {
      }
    });
    const std::string error = testing::internal::GetCapturedStderr();
    // The size limit holds for the whole process, so it is lifted before the checks below can
    // write anything.
    c.undo();
    EXPECT_EQ(status, 0);
    // With the directory gone there is no earlier print to count from, so 001 is tried; otherwise
    // 001 exists and 002 is tried.
    const std::string file = (dir / (fs::exists(dir) ? "screen-002.png" : "screen-001.png")).string();
    EXPECT_EQ(error, "cplane: cannot write screen print " + file + ": " + c.reason + "\n");
    EXPECT_EQ(session.pc().screen_prints_written(), 0);
    EXPECT_TRUE(session.pc().last_screen_print().empty());
    // The read-only case would otherwise block the next round's remove_all, since deleting entries
    // needs write permission on their directory.
    chmod(dir.c_str(), 0755);
    if (fs::exists(dir)) {
      EXPECT_EQ(directory_contents(dir), (std::map<std::string, std::string>{{"screen-001.png", "earlier"}}));
    }
  }
  fs::create_directories(dir);
}

TEST(ScreenPrintNames, NumbersAndNames) {
  const struct {
    const char* name;
    // 0 stands for a name that is not a print's. A print name has the exact lower-case prefix, 3
    // to 18 digits and the ending .png or .txt; further leading zeros are allowed, so 0007 gives
    // 7.
    int64_t number;
  } cases[] = {
      {"screen-001.png", 1},    {"screen-042.txt", 42},   {"screen-1000.png", 1000},  {"screen-0007.png", 7},
      {"screen-01.png", 0},     {"screen-.png", 0},       {"screen-00a.png", 0},      {"screen-001.PNG", 0},
      {"screen-001.pngx", 0},   {"Screen-001.png", 0},    {"screen-+12.png", 0},      {"screen--12.png", 0},
      {"screen-999999999999999999.png", 999999999999999999},  // 18 digits
      {"screen-9999999999999999999.png", 0},                  // 19: beyond what is counted
  };
  for (const auto& c : cases) EXPECT_EQ(screen_print_number(c.name), c.number) << c.name;
  // Numbers are padded to three digits and longer ones written whole; the flag chooses .txt over
  // .png.
  EXPECT_EQ(screen_print_name(7, false), "screen-007.png");
  EXPECT_EQ(screen_print_name(1000, true), "screen-1000.txt");
}

}  // namespace
