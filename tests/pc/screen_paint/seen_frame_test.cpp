#include "pc/screen_paint/seen_frame.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

#include "pc/pc.h"

namespace {

class SilentPresentation : public Presentation {
 public:
  bool fetch_keys(std::deque<KeyWord>&, bool) override { return false; }
};

void show_hercules_graphics(Pc& pc) {
  const uint8_t crtc[12] = {53, 45, 46, 7, 91, 2, 87, 87, 2, 3, 0, 0};
  pc.hercules.write_port(HerculesAdapter::config_port, 3);
  for (uint8_t i = 0; i < 12; ++i) {
    pc.hercules.write_port(HerculesAdapter::index_port, i);
    pc.hercules.write_port(HerculesAdapter::data_port, crtc[i]);
  }
  pc.hercules.write_port(HerculesAdapter::mode_port, 0x0A);
}

struct LookCase {
  const char* name;
  std::function<void(Pc&)> before;  // the screen at the first look
  std::function<void(Pc&)> change;  // between the first look and the second
  bool unchanged;                   // what the second look answers
};

const LookCase look_cases[] = {
    {"text, nothing written", [](Pc&) {}, [](Pc&) {}, true},
    {"text, a character written", [](Pc&) {}, [](Pc& pc) { pc.console.write("A"); }, false},
    {"text, cleared", [](Pc& pc) { pc.console.write("A"); }, [](Pc& pc) { pc.console.clear(); }, false},
    {"graphics, nothing drawn", [](Pc& pc) { pc.video.set_mode(18); }, [](Pc&) {}, true},
    {"graphics, a pixel drawn", [](Pc& pc) { pc.video.set_mode(18); },
     [](Pc& pc) {
       pc.video.set_colour(9);
       pc.video.set_pixel(5, 7);
     },
     false},
    {"graphics, a palette entry remapped", [](Pc& pc) { pc.video.set_mode(18); },
     [](Pc& pc) { pc.video.remap_palette(3, 0x00101010); }, false},
    {"text to graphics", [](Pc&) {}, [](Pc& pc) { pc.video.set_mode(4); }, false},
    {"graphics back to text", [](Pc& pc) { pc.video.set_mode(4); },
     [](Pc& pc) { pc.video.set_mode(text_mode); }, false},
    // Hercules memory is written without a count: a look never skips it.
    {"Hercules graphics, nothing written", show_hercules_graphics, [](Pc&) {}, false},
    {"Hercules graphics, a dot lit", show_hercules_graphics, [](Pc& pc) { pc.hercules.memory()[0] = 0x80; },
     false},
    // Neither count moves when the Hercules card leaves graphics; only what is
    // shown tells the text screen from the picture left in memory.
    {"Hercules graphics back to text", show_hercules_graphics,
     [](Pc& pc) { pc.hercules.write_port(HerculesAdapter::mode_port, 0x20); }, false},
};

TEST(SeenFrame, SecondLookSkipsOnlyAnUnchangedScreen) {
  for (const LookCase& c : look_cases) {
    SCOPED_TRACE(c.name);
    Pc pc{std::make_unique<SilentPresentation>(), PcSettings{}};
    c.before(pc);
    SeenFrame seen;
    EXPECT_FALSE(seen.unchanged(pc.monitor())) << "the first look always copies";
    c.change(pc);
    EXPECT_EQ(seen.unchanged(pc.monitor()), c.unchanged);
  }
}

// A look that finds a change remembers it: the look after it, with nothing new,
// skips (except on a Hercules screen).
TEST(SeenFrame, ALookThatFindsAChangeRemembersIt) {
  Pc pc{std::make_unique<SilentPresentation>(), PcSettings{}};
  SeenFrame seen;
  ASSERT_FALSE(seen.unchanged(pc.monitor()));
  pc.console.write("A");
  ASSERT_FALSE(seen.unchanged(pc.monitor()));
  EXPECT_TRUE(seen.unchanged(pc.monitor()));
  pc.video.set_mode(13);
  ASSERT_FALSE(seen.unchanged(pc.monitor()));
  EXPECT_TRUE(seen.unchanged(pc.monitor()));
}

}  // namespace
