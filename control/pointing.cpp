#include "control/pointing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/types.h"
#include "common/view_state.h"
#include "control/program_progress.h"
#include "select/crosshair_state.h"

namespace {

enum class Where { elsewhere, at_wait, tracking };

struct Outlook {
  Where where = Where::elsewhere;
  CrossHair cross;  // while tracking
};

Outlook now() {
  if (selection_progress.stage == SelectionStage::tracking) return {Where::tracking, selection_progress.cross};
  if (selection_progress.stage == SelectionStage::idle && view_stage == ViewStage::waiting)
    return {Where::at_wait, {}};
  return {};
}

// Where one extended key leaves the program: at the wait an arrow opens the
// cross-hair, End ends the program and any other key draws the view again;
// while tracking an arrow moves the cross-hair and End takes the point.
Outlook after(const Outlook& outlook, uint8_t code) {
  switch (outlook.where) {
    case Where::at_wait:
      if (moves_cross_hair(code)) return {Where::tracking, centred_cross_hair()};
      return {};
    case Where::tracking:
      if (code == key::end) return {};
      return {Where::tracking, cross_hair_after(outlook.cross, code)};
    case Where::elsewhere:
      break;
  }
  return outlook;
}

void repeat(std::vector<uint8_t>& keys, int count, uint8_t less, uint8_t more) {
  keys.insert(keys.end(), static_cast<size_t>(std::abs(count)), count < 0 ? less : more);
}

}  // namespace

std::vector<uint8_t> keys_for_click(std::span<const uint8_t> waiting, int x, int y, bool take) {
  Outlook outlook = now();
  for (size_t i = 0; i + 1 < waiting.size(); ++i)
    if (waiting[i] == 0) outlook = after(outlook, waiting[++i]);
  std::vector<uint8_t> keys;
  if (outlook.where == Where::elsewhere) return keys;
  if (outlook.where == Where::at_wait) {
    keys.push_back(key::right);  // used up by the view loop: the cross-hair shows at the centre
    outlook = {Where::tracking, centred_cross_hair()};
  }
  const CrossHair& cross = outlook.cross;
  if (cross.height <= 0 || cross.width <= 0) return {};
  const int row = std::clamp(y, 0, cross.height - 1), col = std::clamp(x, 0, cross.width - 1);
  repeat(keys, row - cross.row, key::up, key::down);
  repeat(keys, col - cross.col, key::left, key::right);
  if (take) keys.push_back(key::end);
  return keys;
}

std::optional<float> zoomed_range(float range, bool zoom_in) {
  const float zoomed = zoom_in ? range / 2.0f : range * 2.0f;
  if (zoomed == 0.0f || !std::isfinite(zoomed)) return std::nullopt;
  return zoomed;
}

std::optional<ZoomKeys> keys_for_zoom(std::span<const uint8_t> waiting, int x, int y, bool zoom_in) {
  const std::optional<float> range = zoomed_range(view_state.range, zoom_in);
  if (!range) return std::nullopt;
  std::vector<uint8_t> codes = keys_for_click(waiting, x, y, true);
  if (codes.empty()) return std::nullopt;
  return ZoomKeys{std::move(codes), *range};
}
