/*
 * Drives small entry functions through HeadlessSession and checks what the script, the hooks and
 * the ending make visible. Constructing a session puts a PC behind the global calls such as
 * set_video_mode and console_printf, so some tests use these without run. Scripted keys are
 * released when the program waits for one. run returns the ending's status, and afterwards the
 * session still holds the transcript, the status lines and the event counts.
 */
#include "pc/headless/headless_session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pc/platform.h"

namespace {

// What the program saw, recorded by the entries below.
std::vector<int> seen;

// Polls as a renderer does between rows, then reads keys as a menu does.
void poll_then_read(int, char**) {
  seen.clear();
  for (int row = 0; row < 3; ++row) seen.push_back(key_waiting() ? 1 : 0);
  // A special key takes two reads, a zero and then its code: for Right, 0 and 77.
  seen.push_back(read_key());
  seen.push_back(read_key());
  for (int row = 0; row < 3; ++row) {
    const bool waiting = key_waiting();
    seen.push_back(waiting ? 1 : 0);
    if (waiting) seen.push_back(read_key());
  }
  exit_program(0);
}

TEST(HeadlessSession, ScriptKeysAreTypedOnlyWhenTheProgramWaits) {
  // The length keeps the leading zero byte. 'a' and 'b' stay in the script, as the later polls do
  // not wait for a key.
  HeadlessSession session(std::string("\0Mab", 4));
  EXPECT_EQ(session.run(poll_then_read), 0);
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 77, 0, 0, 0}));
}

TEST(HeadlessSession, TypedAheadKeyIsSeenByThePoll) {
  // The plus marks S as typed ahead: it is there without a wait, so the first later poll gives 1
  // and the read 'S'.
  auto session = HeadlessSession::from_key_names("Right +S");
  EXPECT_EQ(session.run(poll_then_read), 0);
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 0, 0, 77, 1, 'S', 0, 0}));
}

TEST(HeadlessSession, EndingsGiveTheirStatusAndMessage) {
  struct Ending {
    void (*entry)(int, char**);
    int status;
    const char* message;
  };
  const Ending endings[] = {
      {[](int, char**) { exit_program(0); }, 0, ""},
      {[](int, char**) {}, 0, ""},
      {[](int, char**) { read_key(); }, 2, "cplane: input ended while waiting for a key"},
      {[](int, char**) {
         // Graphics are turned on so that the check of shown() proves the ending goes back to
         // text.
         set_video_mode(18);
         report_floating_point_error(FloatingPointError::overflow);
       },
       3, "Floating point error: Overflow."},
      {[](int, char**) { report_floating_point_error(FloatingPointError::domain); }, 3,
       "Floating point error: Domain."},
  };
  for (const Ending& ending : endings) {
    HeadlessSession session("");
    EXPECT_EQ(session.run(ending.entry), ending.status) << ending.message;
    EXPECT_EQ(session.last_error(), ending.message);
    EXPECT_EQ(session.pc().shown(), Pc::Shown::text) << ending.message;
  }
}

// The probe sees the screen as it stood when the program asked for each key,
// keys typed ahead are counted but not probed, and a part of the program run as
// a function gives 0 when it returns.
TEST(HeadlessSession, ProbeIsCalledBeforeEachKeyAtAWait) {
  auto session = HeadlessSession::from_key_names("a \"bc\" +S");
  std::vector<std::string> probed;
  // Event number and transcript at that moment: "1:12" means that 1 and 2 had been printed when
  // event 1 was asked for.
  session.set_probe([&](size_t key) { probed.push_back(std::to_string(key) + ":" + session.transcript()); });
  const int status = session.run([] {
    console_printf("1");
    read_key();
    console_printf("2");
    read_key();
    console_printf("3");
    read_key();
    // The typed-ahead S has no wait of its own, so it counts as handed over without a call to the
    // probe.
    key_waiting();
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(probed, (std::vector<std::string>{"0:1", "1:12", "2:123"}));
  EXPECT_EQ(session.events_handed(), 4u);
  EXPECT_EQ(session.events_in_script(), 4u);
  EXPECT_EQ(session.last_error(), "");
}

// Clicks are events: probed and counted at their wait, and reported by the
// presentation there, where the pointer hook turns them into keys.
TEST(HeadlessSession, ClicksReachThePointerHookAtTheirWait) {
  auto session = HeadlessSession::from_key_names("click:4,5 a&take:6,7 b");
  PcHooks hooks;
  std::vector<PointerClick> seen_clicks;
  hooks.pointer = [&](const PointerClick& click, std::deque<KeyWord>& keys) {
    seen_clicks.push_back(click);
    keys.push_back('c');
  };
  session.pc().set_hooks(hooks);
  std::vector<size_t> probed;
  session.set_probe([&](size_t event) { probed.push_back(event); });
  EXPECT_EQ(session.run([] {
    seen.clear();
    for (int i = 0; i < 4; ++i) seen.push_back(read_key());
  }), 0);
  EXPECT_EQ(seen, (std::vector<int>{'c', 'a', 'c', 'b'}));
  EXPECT_EQ(seen_clicks, (std::vector<PointerClick>{{4, 5, false}, {6, 7, true}}));
  // The ampersand joins the second click to 'a', so event 2 shares the wait of event 1 and is not
  // probed.
  EXPECT_EQ(probed, (std::vector<size_t>{0, 1, 3}));
  EXPECT_EQ(session.events_handed(), 4u);
  EXPECT_EQ(session.events_in_script(), 4u);
}

TEST(HeadlessSession, KeepsTheStatusLinesShown) {
  auto session = HeadlessSession::from_key_names("a b");
  PcHooks hooks;
  int calls = 0;
  hooks.status = [&] { return ++calls < 2 ? std::string("one") : std::string("two"); };
  session.pc().set_hooks(hooks);
  EXPECT_TRUE(session.statuses().empty());
  session.run([] {
    read_key();
    read_key();
  });
  EXPECT_EQ(session.statuses(), (std::vector<std::string>{"one", "two"}));
}

// Prints go to a directory of the session's own, gone with the session, unless
// one is named.
TEST(HeadlessSession, PrintsIntoItsOwnDirectory) {
  // Declared outside the block so that the path can be checked after the session is destroyed.
  std::filesystem::path dir;
  {
    HeadlessSession session(std::string("\0\x86q", 3));
    dir = session.print_dir();
    EXPECT_EQ(session.run([] { read_key(); }), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "screen-001.txt")) << dir;
    EXPECT_NE(std::filesystem::absolute(dir), std::filesystem::current_path());
  }
  EXPECT_FALSE(std::filesystem::exists(dir));
  const std::filesystem::path named = std::filesystem::temp_directory_path();
  EXPECT_EQ(HeadlessSession("", PcSettings{named}).print_dir(), named);
}

TEST(HeadlessSession, ArgumentsReachTheEntry) {
  HeadlessSession session("");
  // Static because the entry captures nothing; the argument arrives at argv[1].
  static std::string first;
  session.run([](int argc, char** argv) { first = argc > 1 ? argv[1] : ""; }, {"1x"});
  EXPECT_EQ(first, "1x");
}

TEST(HeadlessSession, TranscriptMarksClearedScreens) {
  HeadlessSession session("");
  console_printf("\n\tRange %f", 0.5);
  clear_screen(0);
  // More than a screen of 25 rows by 80 columns, so the transcript must keep what has scrolled
  // away. The clearing before it appears there as a form feed.
  console_printf("%s", std::string(5000, 'x').c_str());
  const std::string expected = "\n\tRange 0.500000\f" + std::string(5000, 'x');
  EXPECT_EQ(session.transcript(), expected);
  EXPECT_EQ(session.pc().console.row_text(24).substr(0, 3), "xxx");
}

TEST(HeadlessSession, ShownFollowsTheAdapters) {
  HeadlessSession session("");
  Pc& pc = session.pc();
  EXPECT_EQ(pc.shown(), Pc::Shown::text);
  set_video_mode(13);
  EXPECT_EQ(pc.shown(), Pc::Shown::graphics);
  write_port(0x3BF, 1);
  write_port(0x3B8, 0x0A);
  EXPECT_EQ(pc.shown(), Pc::Shown::hercules);
  // Mode -1 goes back to text and also switches off the Hercules graphics turned on through the
  // ports.
  set_video_mode(-1);
  EXPECT_EQ(pc.shown(), Pc::Shown::text);
  EXPECT_FALSE(pc.hercules.showing_graphics());
}

TEST(HeadlessSession, DisplayMemoryAddresses) {
  HeadlessSession session("");
  uint8_t* memory = session.pc().hercules.memory();
  EXPECT_EQ(display_memory_at(0xB000, 0), memory);
  EXPECT_EQ(display_memory_at(0xB000, 0x1234), memory + 0x1234);
  // Segments count in units of 16 bytes: (0xB800 - 0xB000) * 16 = 0x8000.
  EXPECT_EQ(display_memory_at(0xB800, 0), memory + 0x8000);
  // Another segment gives memory apart from the adapter's, writable up to offset 0xFFFF.
  uint8_t* elsewhere = display_memory_at(0xA000, 0);
  EXPECT_TRUE(elsewhere < memory || elsewhere >= memory + HerculesAdapter::memory_size);
  elsewhere[0xFFFF] = 1;  // a stray address is harmless
}

}  // namespace
