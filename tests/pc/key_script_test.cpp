/*
 * Checks the key scripts that stand in for a keyboard. parse_key_names turns names, quoted text
 * and clicks into ScriptItems, or throws KeyScriptError with a position. NamedKeyScript plays
 * those items into a key buffer through fetch and hands out their clicks through fetch_clicks,
 * while ByteKeyScript decodes raw bytes. A waiting fetch moves the script on by one key or lone
 * click; a poll gets nothing, except from items marked with + as typed ahead, which enter once the
 * buffer is empty.
 */
#include "pc/key_script.h"

#include <gtest/gtest.h>

#include "pc/bios_keys.h"

namespace {

constexpr KeyWord ext(uint8_t code) { return extended_key(code); }

struct NamesCase {
  const char* notation;
  // An item is written as its keys, then, if needed, the typed-ahead flag and a click:
  // {{ext(117)}, true} is one typed-ahead key.
  std::vector<ScriptItem> items;
};

class KeyNames : public testing::TestWithParam<NamesCase> {};

TEST_P(KeyNames, Parse) { EXPECT_EQ(parse_key_names(GetParam().notation), GetParam().items) << GetParam().notation; }

// Names match in any case, but single characters keep theirs: S and s differ. A + standing alone
// is the plus key and in front of something it marks typing ahead, so "++" is a typed-ahead plus.
// Quoted text is one item with many keys, where \n and \r both give Enter, 13. Terminal and DOS
// sequences inside it become extended keys: \e[A gives 72, and \0; gives 59, the code of the
// semicolon. An \e with no sequence after it stays Esc, 27.
INSTANTIATE_TEST_SUITE_P(
    Notation, KeyNames,
    testing::Values(
        NamesCase{"", {}},
        NamesCase{"F1 f10 F11 F12", {{{ext(59)}}, {{ext(68)}}, {{ext(133)}}, {{ext(134)}}}},
        NamesCase{"up DOWN Left right", {{{ext(72)}}, {{ext(80)}}, {{ext(75)}}, {{ext(77)}}}},
        NamesCase{"Home End PgUp PgDn Ins Del",
                  {{{ext(71)}}, {{ext(79)}}, {{ext(73)}}, {{ext(81)}}, {{ext(82)}}, {{ext(83)}}}},
        NamesCase{"Esc Enter Tab Space Backspace", {{{27}}, {{13}}, {{9}}, {{32}}, {{8}}}},
        NamesCase{"Ctrl+Up Alt+Left Ctrl+Ins Shift+F1", {{{ext(141)}}, {{ext(155)}}, {{ext(146)}}, {{ext(84)}}}},
        NamesCase{"+Ctrl+End", {{{ext(117)}, true}}},
        NamesCase{"  S\ts\n+ 1", {{{'S'}}, {{'s'}}, {{'+'}}, {{'1'}}}},
        NamesCase{"\"0\\n-0.5\\n\"", {{{'0', 13, '-', '0', '.', '5', 13}}}},
        NamesCase{"\"\\r\\t\\\\\\\"\\x41\"", {{{13, 9, '\\', '"', 'A'}}}},
        NamesCase{"\"\\e[A\\e\" \"\\0;\"", {{{ext(72), 27}}, {{ext(59)}}}},
        NamesCase{"\"a b\"", {{{'a', ' ', 'b'}}}},
        NamesCase{"+S +\"s\" ++", {{{'S'}, true}, {{'s'}, true}, {{'+'}, true}}}));

// Every key name of the notation, alone and with each modifier prefix, gives
// the BIOS table's code for that key and those modifiers.
TEST(KeyNames, EveryNameWithEveryModifierIsTheBiosTablesCode) {
  const struct {
    const char* name;
    PcKey key;
  } names[] = {
      {"F1", PcKey::f1},       {"F2", PcKey::f2},     {"F3", PcKey::f3},       {"F4", PcKey::f4},
      {"F5", PcKey::f5},       {"F6", PcKey::f6},     {"F7", PcKey::f7},       {"F8", PcKey::f8},
      {"F9", PcKey::f9},       {"F10", PcKey::f10},   {"F11", PcKey::f11},     {"F12", PcKey::f12},
      {"Up", PcKey::up},       {"Down", PcKey::down}, {"Left", PcKey::left},   {"Right", PcKey::right},
      {"Home", PcKey::home},   {"End", PcKey::end},   {"PgUp", PcKey::page_up}, {"PgDn", PcKey::page_down},
      {"Ins", PcKey::insert},  {"Del", PcKey::del},   {"Esc", PcKey::esc},     {"Enter", PcKey::enter},
      {"Tab", PcKey::tab},     {"Space", PcKey::space}, {"Backspace", PcKey::backspace},
  };
  // Fails when the BIOS table gains a key that has no name here, so the loops below cannot miss
  // one unnoticed.
  ASSERT_EQ(std::size(names), bios_keys().size());
  // The prefixes vary in case and include two pairs, so the test also covers case-blind matching
  // and modifiers held together.
  const struct {
    const char* prefix;
    HeldModifiers held;
  } modifiers[] = {
      {"", 0},          {"Shift+", held_shift}, {"ctrl+", held_ctrl},
      {"ALT+", held_alt}, {"Ctrl+Shift+", held_ctrl | held_shift}, {"Shift+Alt+", held_shift | held_alt},
  };
  for (const auto& n : names) {
    for (const auto& m : modifiers) {
      const std::string notation = std::string(m.prefix) + n.name;
      const auto items = parse_key_names(notation);
      ASSERT_EQ(items.size(), 1u) << notation;
      EXPECT_EQ(items[0].keys, std::vector<KeyWord>{bios_code(n.key, m.held)}) << notation;
    }
  }
}

struct ErrorCase {
  const char* notation;
  // Counts from 1 and names the start of the bad item, including its +, or the backslash of a bad
  // escape: in "a\q" the quote is 1, a is 2 and the backslash 3.
  size_t position;
};

class KeyNameErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(KeyNameErrors, NameThePosition) {
  try {
    parse_key_names(GetParam().notation);
    ADD_FAILURE() << "accepted " << GetParam().notation;
  } catch (const KeyScriptError& e) {
    EXPECT_EQ(e.position, GetParam().position) << GetParam().notation << ": " << e.what();
    // The position has to appear in the message text too, not only in the field.
    EXPECT_NE(std::string(e.what()).find(std::to_string(GetParam().position)), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Notation, KeyNameErrors,
                         testing::Values(ErrorCase{"F1 F13", 4},        // unknown name
                                         ErrorCase{"Up Ctrl+x", 4},     // a modifier with a character
                                         ErrorCase{"Hyper+F1", 1},      // unknown modifier
                                         ErrorCase{"F1 \"abc", 4},      // unclosed quote
                                         ErrorCase{"\"a\\q\"", 3},      // unknown escape
                                         ErrorCase{"\"\\x4\"", 2},      // short hex
                                         ErrorCase{"\"a\"b", 4},        // no blank after the quote
                                         ErrorCase{"Enter +Foo", 7}));  // unknown typed-ahead name

// Test scripts may hold clicks; CPLANE_KEYS never does.
TEST(KeyNames, ClickItemsOnlyWhereAccepted) {
  // The click's fields are x, y, whether it takes the point, and the wheel step. A click joined to
  // a key by & shares that key's item, one on its own makes an item without keys, and a lone & is
  // just that character.
  const std::vector<ScriptItem> want = {
      {{}, false, PointerClick{3, 40, false}},
      {{}, false, PointerClick{-1, 0, true}},
      {{ext(80)}, false, PointerClick{7, 8, false}},
      {{'x'}, true, PointerClick{719, 347, true}},
      {{}, true, PointerClick{1, 2, false}},
      {{'&'}},
      {{}, false, PointerClick{5, 6, false, WheelStep::up}},
      {{ext(72)}, true, PointerClick{0, 9, false, WheelStep::down}},
  };
  EXPECT_EQ(parse_key_names("click:3,40 take:-1,0 Down&click:7,8 +x&take:719,347 +click:1,2 & wheelup:5,6 "
                            "+Up&wheeldown:0,9",
                            ClickItems::accepted),
            want);
  // Without ClickItems::accepted, click words are refused even when they follow a valid key.
  EXPECT_THROW(parse_key_names("click:3,40"), KeyScriptError);
  EXPECT_THROW(parse_key_names("wheelup:3,40"), KeyScriptError);
  EXPECT_THROW(parse_key_names("Down&click:3,40"), KeyScriptError);
  // Each text is put after "Up ", so the error must name 4, the start of the item, even where the
  // fault lies further in, as in click:3;4. A minus sign before a number is accepted above, but a
  // plus sign is not.
  for (const char* bad : {"click:3", "click:3,", "click:,4", "take:3,4,", "click:3;4", "click:a,4", "F13&click:1,1",
                          "click:+3,4", "wheelup:3", "wheeldown:,4", "wheel:3,4"}) {
    try {
      parse_key_names(std::string("Up ") + bad, ClickItems::accepted);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const KeyScriptError& e) {
      EXPECT_EQ(e.position, 4u) << bad;
    }
  }
}

// Fetches once, then returns the buffer's keys and empties it, as if the program had read them
// all. The emptying matters: typed-ahead items are held back while the buffer has keys. The result
// of fetch goes to more, and is false once the script has run out.
std::vector<KeyWord> fetch_once(KeySource& source, std::deque<KeyWord>& buffer, bool wait, bool* more = nullptr) {
  const bool got = source.fetch(buffer, wait);
  if (more) *more = got;
  std::vector<KeyWord> keys(buffer.begin(), buffer.end());
  buffer.clear();
  return keys;
}

TEST(NamedKeyScript, HandsOverOneKeyPerWaitAndNothingToPolls) {
  // Quoted text is one item, yet without a + it is handed over key by key: 1 and 2 take a wait
  // each.
  NamedKeyScript script(parse_key_names("F7 \"12\""));
  std::deque<KeyWord> buffer;
  EXPECT_TRUE(fetch_once(script, buffer, false).empty());
  EXPECT_EQ(fetch_once(script, buffer, true), std::vector<KeyWord>{ext(65)});
  EXPECT_TRUE(fetch_once(script, buffer, false).empty());
  EXPECT_EQ(fetch_once(script, buffer, true), std::vector<KeyWord>{'1'});
  EXPECT_EQ(fetch_once(script, buffer, true), std::vector<KeyWord>{'2'});
  bool more = true;
  EXPECT_TRUE(fetch_once(script, buffer, true, &more).empty());
  EXPECT_FALSE(more);
}

TEST(NamedKeyScript, TypedAheadItemEntersOnceTheKeysBeforeItAreRead) {
  NamedKeyScript script(parse_key_names("Enter +S +\"xy\" End"));
  std::deque<KeyWord> buffer;
  EXPECT_TRUE(fetch_once(script, buffer, false).empty());  // Enter is not typed ahead
  script.fetch(buffer, true);
  EXPECT_EQ(buffer, std::deque<KeyWord>{13});
  script.fetch(buffer, false);  // Enter not read yet: S waits behind it
  EXPECT_EQ(buffer, std::deque<KeyWord>{13});
  buffer.clear();  // the program reads Enter
  EXPECT_EQ(fetch_once(script, buffer, false), std::vector<KeyWord>{'S'});
  // A typed-ahead item enters whole, so x and y arrive at one poll, but S before them was an item
  // of its own and took a separate poll.
  EXPECT_EQ(fetch_once(script, buffer, false), (std::vector<KeyWord>{'x', 'y'}));
  // End has no +, so polls stop here until a wait takes it.
  EXPECT_TRUE(fetch_once(script, buffer, false).empty());
  EXPECT_EQ(fetch_once(script, buffer, true), std::vector<KeyWord>{ext(79)});
}

// A click goes with its item's last key, or alone at a wait of its own; a
// typed-ahead one enters once the buffer is empty.
TEST(NamedKeyScript, HandsOverClicksWithTheirWait) {
  NamedKeyScript script(parse_key_names("click:1,2 Down&take:3,4 +click:5,6 End", ClickItems::accepted));
  std::deque<KeyWord> buffer;
  std::vector<PointerClick> clicks;
  EXPECT_TRUE(fetch_once(script, buffer, false).empty());
  script.fetch_clicks(clicks);
  EXPECT_TRUE(clicks.empty());  // a poll does not reach the first wait's click
  // A click on its own answers a wait: fetch returns true though it adds no key, so an empty
  // buffer after a wait does not mean the end of input.
  EXPECT_TRUE(script.fetch(buffer, true));
  EXPECT_TRUE(buffer.empty());
  script.fetch_clicks(clicks);
  EXPECT_EQ(clicks, (std::vector<PointerClick>{{1, 2, false}}));
  EXPECT_EQ(fetch_once(script, buffer, true), std::vector<KeyWord>{ext(80)});
  script.fetch_clicks(clicks);
  // fetch_clicks appends and gives each click once; the first click is still in the list because
  // clicks was not cleared.
  EXPECT_EQ(clicks, (std::vector<PointerClick>{{1, 2, false}, {3, 4, true}}));
  clicks.clear();
  buffer.push_back('a');  // a key not read yet holds the typed-ahead click back
  script.fetch(buffer, false);
  script.fetch_clicks(clicks);
  EXPECT_TRUE(clicks.empty());
  buffer.clear();
  // With the buffer empty, even a poll releases the typed-ahead click.
  script.fetch(buffer, false);
  script.fetch_clicks(clicks);
  EXPECT_EQ(clicks, (std::vector<PointerClick>{{5, 6, false}}));
  EXPECT_EQ(fetch_once(script, buffer, true), std::vector<KeyWord>{ext(79)});
}

TEST(ByteKeyScript, DecodesOnDemandAndEnds) {
  // Six bytes make four keys: the zero byte and H join into extended key 72, 5 stands for itself,
  // CR LF is one Enter, and a final 27 with nothing after it is Esc. The length is given because
  // the text starts with a zero byte.
  auto script = ByteKeyScript::from_string(std::string("\0H5\r\n\x1b", 6));
  std::deque<KeyWord> buffer;
  EXPECT_TRUE(fetch_once(*script, buffer, false).empty());
  EXPECT_EQ(fetch_once(*script, buffer, true), std::vector<KeyWord>{ext(72)});
  EXPECT_TRUE(fetch_once(*script, buffer, false).empty());
  EXPECT_EQ(fetch_once(*script, buffer, true), std::vector<KeyWord>{'5'});
  EXPECT_EQ(fetch_once(*script, buffer, true), std::vector<KeyWord>{13});
  EXPECT_EQ(fetch_once(*script, buffer, true), std::vector<KeyWord>{27});
  bool more = true;
  EXPECT_TRUE(fetch_once(*script, buffer, true, &more).empty());
  EXPECT_FALSE(more);
}

}  // namespace
