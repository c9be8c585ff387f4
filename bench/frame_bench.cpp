// The monitor frame's capture on the program's thread: a VGA frame and the
// Hercules frame decoded from the card's memory, against copying the whole card
// (what a capture that decodes later, on the window's thread, would cost here).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "pc/console.h"
#include "pc/hercules_adapter.h"
#include "pc/monitor_frame.h"
#include "pc/presentation.h"
#include "pc/video_adapter.h"

namespace {

struct Quiet : Presentation {
  bool fetch_keys(std::deque<KeyWord>&, bool) override { return false; }
};

struct Screens {
  VideoAdapter video;
  HerculesAdapter hercules;
  Quiet quiet;
  Console console{quiet};
  Monitor monitor{video, hercules, console};

  explicit Screens(bool hercules_shown) {
    if (hercules_shown) {
      const uint8_t crtc[12] = {53, 45, 46, 7, 91, 2, 87, 87, 2, 3, 0, 0};  // 720 x 348
      hercules.write_port(HerculesAdapter::config_port, 3);
      for (uint8_t i = 0; i < 12; ++i) {
        hercules.write_port(HerculesAdapter::index_port, i);
        hercules.write_port(HerculesAdapter::data_port, crtc[i]);
      }
      hercules.write_port(HerculesAdapter::mode_port, 0x0A);
      for (size_t i = 0; i < HerculesAdapter::memory_size; ++i) hercules.memory()[i] = static_cast<uint8_t>(i * 37);
    } else {
      video.set_mode(18);
    }
  }
};

// Argument 0: VGA 640 x 480; 1: Hercules 720 x 348.
void capture(benchmark::State& state) {
  Screens screens(state.range(0) == 1);
  MonitorFrame frame;
  for (auto _ : state) {
    capture_frame(screens.monitor, {255, 255, 255}, frame);
    benchmark::DoNotOptimize(frame.picture.pixels.data());
  }
}
BENCHMARK(capture)->Arg(0)->Arg(1);

void copy_hercules_card(benchmark::State& state) {
  Screens screens(true);
  auto copy = std::make_unique<HerculesAdapter>();
  for (auto _ : state) {
    *copy = screens.hercules;
    benchmark::DoNotOptimize(copy->memory());
  }
}
BENCHMARK(copy_hercules_card);

}  // namespace

BENCHMARK_MAIN();
