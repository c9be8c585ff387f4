// The web presentation on the emulated PC, with the page replaced by a record
// of what it was handed and a clock and a user the test controls.
#include "pc/web/web_presentation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/key_script.h"
#include "pc/pc.h"
#include "pc/web/page.h"
#include "pc/web/pc_font.h"

// A PSF2 font of 256 blank 8 x 16 glyphs, in place of the one the build makes.
const uint8_t pc_font_psf[32 + 256 * 16] = {0x72, 0xb5, 0x4a, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0,
                                            0,    1,    0,    0,    16, 0, 0, 0, 16, 0, 0, 0, 8, 0, 0, 0};
const size_t pc_font_psf_size = sizeof pc_font_psf;

namespace {

struct Drawn {
  int width, height;
  bool with_cursor;
};

// What the page was handed, and what it will do.
struct FakePage {
  double now = 0;
  int turns = 0;
  std::vector<std::string> states, statuses, messages, texts, asked_for;
  std::vector<Drawn> drawn;
  std::vector<std::pair<std::string, std::string>> downloads;
  std::deque<std::string> user_keys;  // typed one at a time while the program waits
  int waits = 0;
};
FakePage page;

}  // namespace

void page_draw(const uint32_t*, const uint32_t* with_cursor, int width, int height) {
  page.drawn.push_back({width, height, with_cursor != nullptr});
}
void page_text_screen(const std::string& lines) { page.texts.push_back(lines); }
void page_status(const std::string& status) { page.statuses.push_back(status); }
void page_message(const std::string& line) { page.messages.push_back(line); }
void page_state(const char* state) { page.states.push_back(state); }
void page_download(const std::string& name, const uint8_t* bytes, size_t size) {
  page.downloads.emplace_back(name, std::string(reinterpret_cast<const char*>(bytes), size));
}
void page_bring_file(const std::string& name) { page.asked_for.push_back(name); }
void page_take_turn() { ++page.turns; }
void page_wait_for_input(int) {
  ++page.waits;
  ASSERT_FALSE(page.user_keys.empty()) << "the program waits for a key the test does not type";
  cplane_key(page.user_keys.front().c_str(), 0);
  page.user_keys.pop_front();
}
double page_now() { return page.now; }
bool page_encode_png(const uint8_t*, int, int, const uint8_t*, int, const char*, size_t, std::string&,
                     std::string& error) {
  error = "no page";
  return false;
}

namespace {

class WebPresentationTest : public testing::Test {
 protected:
  void SetUp() override {
    page = FakePage{};
    pc_ = std::make_unique<Pc>(make_web_presentation(), PcSettings{});
    // Keys left from another test.
    std::deque<KeyWord> keys;
    presentation().fetch_keys(keys, false);
  }
  Presentation& presentation() { return pc_->presentation(); }
  std::unique_ptr<Pc> pc_;
};

TEST_F(WebPresentationTest, AWaitWithNothingTypedIsAWaitOnTheUser) {
  page.user_keys = {"F1"};
  std::deque<KeyWord> keys;
  ASSERT_TRUE(presentation().fetch_keys(keys, true));
  EXPECT_EQ(keys, std::deque<KeyWord>{extended_key(0x3B)});
  EXPECT_EQ(page.states, (std::vector<std::string>{"waiting", "running"}));
  EXPECT_EQ(page.waits, 1);
}

TEST_F(WebPresentationTest, KeysTypedAheadAreTakenWithoutAWait) {
  EXPECT_EQ(cplane_key("a", 0), 1);
  EXPECT_EQ(cplane_key("Enter", 0), 1);
  std::deque<KeyWord> keys;
  ASSERT_TRUE(presentation().fetch_keys(keys, true));
  EXPECT_EQ(keys, (std::deque<KeyWord>{'a', 13}));
  EXPECT_TRUE(page.states.empty());
  EXPECT_EQ(page.waits, 0);
}

TEST_F(WebPresentationTest, KeysThePcLacksAreLeftToTheBrowser) {
  EXPECT_EQ(cplane_key("Shift", 1), 0);
  EXPECT_EQ(cplane_key("r", 2), 0);
  std::deque<KeyWord> keys;
  presentation().fetch_keys(keys, false);
  EXPECT_TRUE(keys.empty());
}

// Between rows the page gets a turn once yield_interval (15 ms) has passed since
// the last one, not at every poll.
TEST_F(WebPresentationTest, WhileDrawingThePageHasATurnEveryFifteenMilliseconds) {
  std::deque<KeyWord> keys;
  const int before = page.turns;
  struct Poll {
    double at;
    int turns_after;
  };
  const Poll polls[] = {{100, 1}, {110, 1}, {114.9, 1}, {115, 2}, {116, 2}, {140, 3}};
  for (const Poll& poll : polls) {
    page.now = poll.at;
    presentation().fetch_keys(keys, false);
    EXPECT_EQ(page.turns - before, poll.turns_after) << poll.at;
  }
}

// A link's key script: one key at each wait, a key typed ahead at the poll
// after the keys before it, no wait on the user while the script lasts; then
// the keyboard is the user's, keys typed meanwhile after the script's.
TEST_F(WebPresentationTest, AKeyScriptTypesFirstThenTheUserDoes) {
  Pc pc(make_web_presentation("F7 \"0\\n\" +S"), PcSettings{});
  Presentation& p = pc.presentation();
  struct Fetch {
    bool wait;
    std::deque<KeyWord> keys;
  };
  const std::vector<Fetch> fetches = {
      {false, {}},                     // a poll: nothing typed ahead yet
      {true, {extended_key(0x41)}},    // F7
      {true, {'0'}},
      {true, {13}},
      {false, {'S'}},                  // +S, at the next poll
      {true, {'x'}},                   // the script is done: the user's key, at a wait
  };
  page.user_keys = {"x"};
  for (size_t i = 0; i < fetches.size(); ++i) {
    std::deque<KeyWord> keys;
    ASSERT_TRUE(p.fetch_keys(keys, fetches[i].wait)) << i;
    EXPECT_EQ(keys, fetches[i].keys) << i;
  }
  EXPECT_EQ(page.waits, 1);
  EXPECT_EQ(page.states, (std::vector<std::string>{"waiting", "running"}));
}

TEST_F(WebPresentationTest, KeysTypedWhileTheScriptRunsComeAfterItsKey) {
  Pc pc(make_web_presentation("F1"), PcSettings{});
  EXPECT_EQ(cplane_key("a", 0), 1);
  std::deque<KeyWord> keys;
  ASSERT_TRUE(pc.presentation().fetch_keys(keys, true));
  EXPECT_EQ(keys, (std::deque<KeyWord>{extended_key(0x3B), 'a'}));
  EXPECT_EQ(page.waits, 0);
}

TEST_F(WebPresentationTest, ABadKeyScriptIsRefusedWithItsPosition) {
  EXPECT_THROW(make_web_presentation("F1 Nonsense"), KeyScriptError);
  EXPECT_NO_THROW(make_web_presentation(""));
}

TEST_F(WebPresentationTest, ATextScreenComesInBothCursorPhasesAPictureInOne) {
  pc_->console.write("hello");
  presentation().refresh(pc_->monitor(), true);
  ASSERT_EQ(page.drawn.size(), 1u);
  EXPECT_EQ(page.drawn[0].width, 640);
  EXPECT_EQ(page.drawn[0].height, 400);
  EXPECT_TRUE(page.drawn[0].with_cursor);
  ASSERT_FALSE(page.texts.empty());
  EXPECT_EQ(page.texts.back(), "hello\n" + std::string(24, '\n'));

  pc_->video.set_mode(18);
  presentation().refresh(pc_->monitor(), true);
  ASSERT_EQ(page.drawn.size(), 2u);
  EXPECT_EQ(page.drawn[1].width, 640);
  EXPECT_EQ(page.drawn[1].height, 480);
  EXPECT_FALSE(page.drawn[1].with_cursor);
}

TEST_F(WebPresentationTest, RefreshesAreThrottledUnlessUrgentAndSkipAnUnchangedScreen) {
  page.now = 1000;
  pc_->console.write("a");
  presentation().refresh(pc_->monitor(), false);
  EXPECT_EQ(page.drawn.size(), 1u);
  pc_->console.write("b");
  page.now = 1020;  // within 33 ms: not yet
  presentation().refresh(pc_->monitor(), false);
  EXPECT_EQ(page.drawn.size(), 1u);
  presentation().refresh(pc_->monitor(), true);  // urgent: at once
  EXPECT_EQ(page.drawn.size(), 2u);
  page.now = 2000;
  presentation().refresh(pc_->monitor(), true);  // nothing changed
  EXPECT_EQ(page.drawn.size(), 2u);
}

TEST_F(WebPresentationTest, AfterRestoreTheScreenShownStays) {
  pc_->video.set_mode(18);
  presentation().refresh(pc_->monitor(), true);
  pc_->video.set_mode(text_mode);
  presentation().restore();
  ASSERT_EQ(page.drawn.size(), 2u);
  EXPECT_TRUE(page.drawn[1].with_cursor);  // the text screen, as the program left it
  pc_->console.write("later");
  presentation().refresh(pc_->monitor(), true);
  EXPECT_EQ(page.drawn.size(), 2u);
}

TEST_F(WebPresentationTest, AFileIsAskedOfThePageOnlyWhenItIsNotThere) {
  const std::filesystem::path there = std::filesystem::temp_directory_path() / "cplane-web-test-palette.txt";
  std::ofstream(there) << "3 2\n";
  presentation().bring_file(there.string());
  EXPECT_TRUE(page.asked_for.empty());
  std::filesystem::remove(there);
  presentation().bring_file(there.string());
  EXPECT_EQ(page.asked_for, std::vector<std::string>{there.string()});
  EXPECT_EQ(page.states, (std::vector<std::string>{"file", "running"}));
}

TEST_F(WebPresentationTest, APrintWrittenIsDownloadedUnderItsOwnName) {
  const std::filesystem::path print = std::filesystem::temp_directory_path() / "screen-042.txt";
  const std::string bytes = std::string("line\n") + '\0' + "\xFF";
  std::ofstream(print, std::ios::binary) << bytes;
  presentation().print_written(print.string());
  std::filesystem::remove(print);
  ASSERT_EQ(page.downloads.size(), 1u);
  EXPECT_EQ(page.downloads[0].first, "screen-042.txt");
  EXPECT_EQ(page.downloads[0].second, bytes);
}

}  // namespace
