// 256 colours: the distinct colours of every palette the PC shows stay
// distinct, each as near as the others allow.
#include "pc/terminal/colour_256.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "display/colour_tables.h"
#include "pc/terminal/graphics_screen.h"
#include "pc/phosphor.h"
#include "pc/video_adapter.h"

namespace {

// Entries past palette_size stay black, so the full array adds no colour but black to those shown.
std::array<Rgb, 256> palette_of(const VideoAdapter& video) {
  std::array<Rgb, 256> palette{};
  for (int i = 0; i < video.palette_size(); ++i) palette[i] = video.shown_colour(i);
  return palette;
}

struct NamedPalette {
  std::string name;
  std::array<Rgb, 256> palette;
};

// Every palette the PC can show: the EGA default sixteen, each VGA set, the two
// CGA colour sets, black with each Hercules phosphor.
std::vector<NamedPalette> built_in_palettes() {
  std::vector<NamedPalette> palettes;
  VideoAdapter video;
  video.set_mode(16);
  palettes.push_back({"EGA default", palette_of(video)});
  for (int set = 0; set < vga_palette_set_count; ++set) {
    video.set_mode(18);
    for (int entry = 0; entry < 16; ++entry) video.remap_palette(entry, vga_palette_sets[set][entry]);
    palettes.push_back({"VGA set " + std::to_string(set), palette_of(video)});
  }
  video.set_mode(4);
  palettes.push_back({"CGA after the mode change", palette_of(video)});
  video.select_cga_palette(2);
  palettes.push_back({"CGA set 2", palette_of(video)});
  for (const char* phosphor : {"white", "green", "amber"}) {
    std::array<Rgb, 256> palette{};
    // The other entries stay black. The result is dereferenced at once, so the names in the list
    // must be known ones.
    palette[1] = *phosphor_named(phosphor);
    palettes.push_back({std::string("Hercules ") + phosphor, palette});
  }
  return palettes;
}

TEST(Colours256, EveryBuiltInPaletteKeepsItsColoursDistinct) {
  for (const auto& [name, palette] : built_in_palettes()) {
    const Colours256 indexed(palette);
    std::set<uint32_t> colours;
    std::set<int> indices;
    for (Rgb c : palette) {
      // Repeated colours are skipped, since equal colours rightly share one index. Packing turns
      // 0,0,81 into 81.
      if (!colours.insert(c.r << 16 | c.g << 8 | c.b).second) continue;
      const int index = indexed.index_of(c);
      // Indices 0 to 15 are colours that a terminal's user may redefine; the fixed cube and greys
      // begin at 16.
      EXPECT_GE(index, 16) << name;
      EXPECT_TRUE(indices.insert(index).second) << name << ": " << int(c.r) << ',' << int(c.g) << ',' << int(c.b)
                                                << " shares index " << index;
    }
  }
}

TEST(Colours256, NearestFirstAndTheNextNearestWhereTaken) {
  // 0,0,81 and 0,0,113 (VGA set 0's entries 1 and 2) are both nearest to 0,0,95 (17).
  std::array<Rgb, 256> palette{};
  palette[1] = {0, 0, 81};
  palette[2] = {0, 0, 113};
  palette[3] = {0xFF, 0xFF, 0xFF};
  // The cube's levels are 0, 95, 135, 175, 215 and 255, and its index is 16 + 36r + 6g + b. So
  // 0,0,95 is 17 and 0,0,135 is 18, which is 22 away from 113.
  const Colours256 indexed(palette);
  EXPECT_EQ(nearest_256_colour({0, 0, 81}), 17);
  EXPECT_EQ(nearest_256_colour({0, 0, 113}), 17);
  EXPECT_EQ(indexed.index_of({0, 0, 81}), 17) << "the nearer pair first: 81 is 14 from 95, 113 is 18";
  EXPECT_EQ(indexed.index_of({0, 0, 113}), 18) << "the next nearest, 0,0,135";
  // The cube's last corner: 16 + 36 * 5 + 6 * 5 + 5 = 231.
  EXPECT_EQ(indexed.index_of({0xFF, 0xFF, 0xFF}), 231);
  EXPECT_EQ(indexed.index_of({0, 0, 0}), 16);
  EXPECT_EQ(indexed.index_of({0x10, 0x80, 0x10}), nearest_256_colour({0x10, 0x80, 0x10})) << "not in the palette";
  // Without a palette there is nothing to keep apart, so the plain nearest index comes back.
  EXPECT_EQ(Colours256().index_of({0, 0, 113}), 17);
}

TEST(Colours256, HalfBlocksOfTheVgaPaletteShowEachColourByItsOwnIndex) {
  VideoAdapter video;
  video.set_mode(18);
  for (int entry = 0; entry < 16; ++entry) video.remap_palette(entry, vga_palette_sets[0][entry]);
  IndexedFrame frame;
  frame.width = 16;
  frame.height = 2;
  // Column x holds index x in both rows, so all sixteen colours appear in the picture.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 16; ++x) frame.pixels.push_back(static_cast<uint8_t>(x));
  frame.palette = palette_of(video);
  GraphicsScreen screen({GraphicsKind::half_blocks, ColourDepth::indexed_256}, 8, 16);
  screen.set_size({16, 7, 0, 0});  // 16 x 6 cells above the free row: a column of cells each colour
  std::string out;
  screen.draw(frame, out);
  std::set<std::string> foregrounds;
  // 38;5;n selects foreground n of 256 colours. The number starts five characters on and runs to
  // the next ; or m, so 38;5;17;48 gives 17.
  for (size_t at = out.find("38;5;"); at != std::string::npos; at = out.find("38;5;", at + 1))
    foregrounds.insert(out.substr(at + 5, out.find_first_of(";m", at + 5) - at - 5));
  // The set drops repeats, so 16 means that no two palette entries were merged.
  EXPECT_EQ(foregrounds.size(), 16u) << out;
}

}  // namespace
