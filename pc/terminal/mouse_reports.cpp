#include "pc/terminal/mouse_reports.h"

#include <algorithm>

namespace {

constexpr char esc = '\033';
constexpr std::string_view report_start = "\033[<";
// A report's numbers are short; a longer run of digits is no report.
constexpr size_t longest_report = 32;
// Numbers are clamped here, far beyond any cell.
constexpr long largest_number = 1000000;

}  // namespace

std::string MouseReportFilter::filter(std::string_view bytes) {
  std::string out;
  for (char byte : bytes) take(byte, out);
  return out;
}

std::string MouseReportFilter::flush() {
  dropping_ = false;
  std::string held;
  held.swap(held_);
  return held;
}

std::vector<MouseReport> MouseReportFilter::take_reports() {
  std::vector<MouseReport> reports;
  reports.swap(reports_);
  return reports;
}

void MouseReportFilter::take(char byte, std::string& out) {
  const bool parameter = (byte >= '0' && byte <= '9') || byte == ';';
  if (dropping_) {
    dropping_ = parameter;  // the final byte, or any other, ends it; an ESC may start a report
    if (dropping_ || byte != esc) return;
  }
  if (held_.size() < report_start.size()) {
    if (byte == report_start[held_.size()]) {
      held_ += byte;
      return;
    }
    // Not a report: what was held and this byte go on as they came; an ESC
    // may start one again.
    out += held_;
    held_.clear();
    if (byte == esc) {
      held_ += byte;
    } else {
      out += byte;
    }
    return;
  }
  if (parameter) {
    held_ += byte;
    if (held_.size() > longest_report) {
      held_.clear();
      dropping_ = true;
    }
    return;
  }
  if (byte == 'M' || byte == 'm') {
    finish(byte == 'M');
    return;
  }
  held_.clear();  // broken off: dropped with the byte
}

void MouseReportFilter::finish(bool press) {
  long numbers[3] = {-1, -1, -1};
  int count = 0;
  for (size_t i = report_start.size(); i < held_.size() && count < 3; ++i) {
    const char c = held_[i];
    if (c == ';') {
      ++count;
    } else {
      numbers[count] = std::min((numbers[count] < 0 ? 0 : numbers[count]) * 10 + (c - '0'), largest_number);
    }
  }
  held_.clear();
  if (count != 2 || numbers[0] < 0 || numbers[1] < 1 || numbers[2] < 1) return;  // not three numbers
  reports_.push_back({static_cast<int>(numbers[0]), static_cast<int>(numbers[1] - 1),
                      static_cast<int>(numbers[2] - 1), press});
}
