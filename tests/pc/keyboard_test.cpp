/*
 * Runs a Keyboard over a ScriptedPresentation and checks both the keys a program gets and the
 * calls made to get them. Fetches and the show and print-screen callbacks write into one shared
 * log, so comparing that string also checks their order, above all that the screen is shown before
 * a fetch. Fetched keys pass through the keyboard's buffer, with print-screen keys taken out and
 * clicks turned into keys, and reach the program through read_key.
 */
#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "pc/presentation.h"
#include "pc/program_exit.h"
#include "pc/user_message.h"

namespace {

constexpr KeyWord f1 = extended_key(59);
// Answered by the print_screen callback; it must never show up among the keys read.
constexpr KeyWord f12 = extended_key(print_screen_code);

// What one fetch_keys call hands over, with the clicks fetch_clicks gives after it.
struct Fetch {
  std::vector<KeyWord> keys;
  std::vector<PointerClick> clicks = {};
  bool more = true;  // false: no key can ever come after these
};

// Hands over its fetches in order, then nothing (and false), and writes each
// call into the log.
class ScriptedPresentation : public Presentation {
 public:
  ScriptedPresentation(std::vector<Fetch> fetches, std::string& log) : fetches_(fetches.begin(), fetches.end()), log_(log) {}

  bool fetch_keys(std::deque<KeyWord>& keys, bool wait) override {
    log_ += wait ? "wait;" : "look;";
    // An empty script acts as the end of input, so a test that fetches too often gets extra log
    // entries or a program exit rather than a hang.
    if (fetches_.empty()) return false;
    const Fetch fetch = fetches_.front();
    fetches_.pop_front();
    keys.insert(keys.end(), fetch.keys.begin(), fetch.keys.end());
    // Held for the fetch_clicks call that follows; clicks not collected by then are replaced at
    // the next fetch.
    clicks_ = fetch.clicks;
    return fetch.more;
  }
  void fetch_clicks(std::vector<PointerClick>& clicks) override {
    clicks.insert(clicks.end(), clicks_.begin(), clicks_.end());
    clicks_.clear();
  }

 private:
  std::deque<Fetch> fetches_;
  std::vector<PointerClick> clicks_;
  std::string& log_;
};

// A keyboard over scripted fetches; a click at column x stands for the key
// '0' + x, then 'k' for a click that takes the point.
struct KeyboardRig {
  // Must stay the first member: members are built in the order declared, and presentation keeps a
  // reference to this log.
  std::string log;
  ScriptedPresentation presentation;
  Keyboard keyboard;

  // The callbacks capture this, so a rig has to stay where it was built; those of a copy would
  // still write to the first rig's log.
  explicit KeyboardRig(std::vector<Fetch> fetches)
      : presentation(std::move(fetches), log),
        keyboard(presentation, {.show = [this](bool urgent) { log += urgent ? "show urgent;" : "show;"; },
                                .print_screen = [this] { log += "print;"; },
                                .click = [](const PointerClick& click, std::deque<KeyWord>& keys) {
                                  keys.push_back(KeyWord('0' + click.x));
                                  if (click.take) keys.push_back('k');
                                }}) {}
};

struct ReadCase {
  const char* name;
  std::vector<Fetch> fetches;
  std::vector<int> reads;  // what read_key returns, call by call
  std::string log;         // the calls made meanwhile
};

// A wait comes right after an urgent show, and keys already in the buffer are read without another
// show or fetch. With a, f12, b, f12 in one fetch, both prints are logged although the second
// stands behind the last key read. A fetch that returns false still delivers the keys and clicks
// that came with it.
const ReadCase read_cases[] = {
    {"ordinary keys, one fetch", {{{'a', 'b'}}}, {'a', 'b'}, "show urgent;wait;"},
    {"an extended key is 0, then its code without a fetch", {{{f1, 'x'}}}, {0, 59, 'x'}, "show urgent;wait;"},
    {"each fetch waits after a show", {{{'a'}}, {{'b'}}}, {'a', 'b'}, "show urgent;wait;show urgent;wait;"},
    {"print-screen keys print and are taken out", {{{'a', f12, 'b', f12}}}, {'a', 'b'},
     "show urgent;wait;print;print;"},
    {"a fetch of only a print-screen key waits again", {{{f12}}, {{'c'}}}, {'c'},
     "show urgent;wait;print;show urgent;wait;"},
    {"a click's keys come after the keys fetched with it", {{{'a'}, {{.x = 1}, {.x = 2, .take = true}}}},
     {'a', '1', '2', 'k'}, "show urgent;wait;"},
    {"the last keys of the input are all read", {{{'a', 'b'}, {}, false}}, {'a', 'b'}, "show urgent;wait;"},
    {"a click at the end of the input still gives its keys", {{{}, {{.x = 3}}, false}}, {'3'},
     "show urgent;wait;"},
};

TEST(Keyboard, ReadKeyGivesTheKeysFetchedInOrder) {
  for (const ReadCase& c : read_cases) {
    SCOPED_TRACE(c.name);
    KeyboardRig rig(c.fetches);
    std::vector<int> reads;
    // Reads exactly as many times as keys are expected; one read more would show and wait again
    // and change the log.
    for (size_t i = 0; i < c.reads.size(); ++i) reads.push_back(rig.keyboard.read_key());
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(rig.log, c.log);
    EXPECT_TRUE(rig.keyboard.buffered().empty());
  }
}

struct EndCase {
  const char* name;
  std::vector<Fetch> fetches;
  int reads_before_end;
  std::string log;
};

// In the last row the fetch returns false and its only key is a print-screen key, so nothing is
// left to read and the program ends without a second wait. In the row above, the false comes with
// a key; that key is read first, and the next read does show and wait once more before ending.
const EndCase end_cases[] = {
    {"nothing ever typed", {}, 0, "show urgent;wait;"},
    {"after the last key", {{{'a'}, {}, false}}, 1, "show urgent;wait;show urgent;wait;"},
    {"a print-screen key last", {{{f12}, {}, false}}, 0, "show urgent;wait;print;"},
};

TEST(Keyboard, InputEndedWhileWaitingEndsTheProgramWithStatus2) {
  // The message checked below starts with this name.
  set_program_name("cplane");
  for (const EndCase& c : end_cases) {
    SCOPED_TRACE(c.name);
    KeyboardRig rig(c.fetches);
    for (int i = 0; i < c.reads_before_end; ++i) rig.keyboard.read_key();
    try {
      rig.keyboard.read_key();
      ADD_FAILURE() << "read_key returned";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, 2);
      EXPECT_EQ(exit.message, "cplane: input ended while waiting for a key");
    }
    EXPECT_EQ(rig.log, c.log);
  }
}

TEST(Keyboard, KeyWaitingLooksWithoutWaiting) {
  // The first fetch has no keys but its more stays true, which means nothing typed yet, not the
  // end. One look uses up one fetch, so the fifth and sixth calls of key_waiting find none left.
  KeyboardRig rig({{{}}, {{'a'}}, {{f12}}, {{f1}}});
  EXPECT_FALSE(rig.keyboard.key_waiting());
  EXPECT_TRUE(rig.keyboard.key_waiting());
  EXPECT_EQ(rig.keyboard.buffered(), std::deque<KeyWord>{'a'});
  EXPECT_EQ(rig.keyboard.read_key(), 'a');
  EXPECT_FALSE(rig.keyboard.key_waiting()) << "a print-screen key never reaches the program";
  EXPECT_TRUE(rig.keyboard.key_waiting());
  EXPECT_EQ(rig.keyboard.read_key(), 0);
  // The extended key's code is still to be read, though nothing more comes.
  EXPECT_TRUE(rig.keyboard.key_waiting());
  EXPECT_EQ(rig.keyboard.read_key(), 59);
  EXPECT_FALSE(rig.keyboard.key_waiting()) << "the end of input is no key";
  // The six key_waiting calls each log a show, not urgent, and a look, even the fifth, when the
  // code 59 is already pending. The three read_key calls add nothing, as each finds its key
  // buffered.
  EXPECT_EQ(rig.log, "show;look;show;look;show;look;print;show;look;show;look;show;look;");
}

}  // namespace
