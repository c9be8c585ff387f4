// The Hercules Graphics Card: 64 KiB of display memory at segment B000h (page 0
// at 0, page 1 at 0x8000), the configuration switch (0x3BF), the mode control
// port (0x3B8) and the 6845 CRT controller (index 0x3B4, data 0x3B5). The frame
// shown is decoded from memory through those registers, as the card does it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct PortWrite {
  uint16_t port;
  uint8_t value;
  friend bool operator==(const PortWrite&, const PortWrite&) = default;
};

// One dot per byte: 0 dark, 1 lit.
struct MonoFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> dots;
};

class HerculesAdapter {
 public:
  static constexpr uint16_t config_port = 0x3BF;
  static constexpr uint16_t mode_port = 0x3B8;
  static constexpr uint16_t index_port = 0x3B4;
  static constexpr uint16_t data_port = 0x3B5;
  static constexpr size_t memory_size = 0x10000;
  static constexpr int crtc_registers = 18;
  // Frames are clipped to this size whatever the registers say.
  static constexpr int max_frame_side = 1024;

  HerculesAdapter();

  uint8_t* memory() { return memory_.data(); }
  const uint8_t* memory() const { return memory_.data(); }

  // Writes to ports the card does not have change nothing.
  void write_port(uint16_t port, uint8_t value);
  // Called with every port write, before it acts (a test's recorder); none by
  // default. An empty function removes it.
  using PortObserver = std::function<void(const PortWrite&)>;
  void observe_ports(PortObserver observer) { observer_ = std::move(observer); }

  uint8_t config() const { return config_; }
  uint8_t mode_control() const { return mode_control_; }
  uint8_t crtc(int index) const { return crtc_[index]; }  // index 0..17

  // Graphics allowed (0x3BF bit 0), selected (0x3B8 bit 1) and display on (bit 3).
  bool showing_graphics() const;
  // Page 1 shown: selected (0x3B8 bit 7) and allowed (0x3BF bit 1).
  bool showing_page1() const;

  // The frame as the monitor shows it: R1 x 16 dots by R6 x (R9 + 1) scan lines,
  // clipped to max_frame_side; empty (0 x 0) unless showing_graphics().
  MonoFrame decode() const;
  void decode(MonoFrame& frame) const;  // reuses frame's storage

  // Back to the text mode as after the BIOS sets a video mode: graphics not
  // allowed, text selected, the CRTC at its text values. Memory is kept.
  void reset();

  // Counts port writes; memory is written directly, so presentations that show
  // the Hercules frame decode it at each refresh.
  uint64_t port_changes() const { return port_changes_; }

 private:
  std::array<uint8_t, memory_size> memory_{};
  std::array<uint8_t, crtc_registers> crtc_{};
  uint8_t crtc_index_ = 0;
  uint8_t config_ = 0;
  uint8_t mode_control_ = 0;
  PortObserver observer_;
  uint64_t port_changes_ = 0;
};
