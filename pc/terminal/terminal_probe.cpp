/*
 * Sends the chosen queries as one string, then reads the input until the device attributes come or
 * the deadline passes. Each byte goes through the scanner, which completes replies for
 * take_reply() to record and sets typed keys aside. The scanner lives inside the returned answers,
 * so a reply cut short by the end of the wait stays held there for the caller to continue.
 */
#include "pc/terminal/terminal_probe.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>

#include "pc/terminal/terminal_io.h"
#include "pc/terminal/terminal_replies.h"

namespace {

constexpr std::string_view kitty_query = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\";
constexpr std::string_view version_query = "\033[>0q";
// Item 2 (the sixel geometry): read the current value (1), then the greatest
// allowed (4). xterm answers only with a third parameter present.
constexpr std::string_view sixel_limit_queries = "\033[?2;1;0S\033[?2;4;0S";
constexpr std::string_view cell_size_query = "\033[16t";
// A sixel geometry answer: item 2, status 0 (success), width, height.
constexpr size_t sixel_geometry_answer_size = 4;
constexpr std::string_view attributes_query = "\033[c";

void take_reply(const TerminalReply& reply, ProbeAnswers& answers) {
  switch (reply.kind) {
    case TerminalReply::Kind::kitty_graphics:
      // Counts only ahead of the attributes: a kitty reply that follows them, even in the same
      // read, leaves the flag false.
      if (!answers.answered) answers.kitty_first = true;
      break;
    case TerminalReply::Kind::cell_size:
      // Height comes before width: ESC [ 6 ; 18 ; 9 t gives parameters 6, 18, 9, so a cell 9 wide
      // and 18 high.
      if (reply.parameters.size() == 3 && reply.parameters[0] == 6 &&
          plausible_cell_size(reply.parameters[2], reply.parameters[1])) {
        answers.cell_height = reply.parameters[1];
        answers.cell_width = reply.parameters[2];
      }
      break;
    case TerminalReply::Kind::graphics_attribute: {
      const std::vector<int>& p = reply.parameters;
      if (p.size() == sixel_geometry_answer_size && p[0] == 2 && p[1] == 0 && p[2] >= 1 && p[3] >= 1) {
        // Two answers may come, current and greatest; 800 x 600 then 1000 x 1000 leaves 1000 x
        // 1000, in either order.
        answers.sixel_width = std::max(answers.sixel_width, p[2]);
        answers.sixel_height = std::max(answers.sixel_height, p[3]);
      }
      break;
    }
    case TerminalReply::Kind::version:
      if (!answers.answered) answers.version = reply.text;
      break;
    case TerminalReply::Kind::attributes:
      answers.answered = true;
      answers.attributes = reply.parameters;
      break;
  }
}

}  // namespace

ProbeAnswers probe_terminal(int in_fd, int out_fd, ProbeQueries asked, int timeout_ms) {
  using Kind = TerminalReply::Kind;
  ProbeAnswers answers;
  TerminalReplyScanner& scanner = answers.replies;
  std::string queries;
  if (asked.kitty) {
    queries += kitty_query;
    scanner.expect(Kind::kitty_graphics);
  }
  if (asked.version_and_sixel_limit) {
    queries += version_query;
    queries += sixel_limit_queries;
    scanner.expect(Kind::version);
    scanner.expect(Kind::graphics_attribute);
  }
  queries += cell_size_query;
  // Must stay last, since its answer ends the wait.
  queries += attributes_query;
  scanner.expect(Kind::cell_size);
  scanner.expect(Kind::attributes);
  // The fresh result's scanner expects no answer, so it would pass every later byte as typed.
  if (!write_fully(out_fd, queries)) return {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!answers.answered) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    struct pollfd p = {in_fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left));
    // A signal does not lengthen the wait: the time left is worked out again from the fixed
    // deadline.
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char bytes[256];
    const ssize_t n = read(in_fd, bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i)
      if (scanner.feed(static_cast<uint8_t>(bytes[i]))) take_reply(scanner.last(), answers);
  }
  answers.typed = scanner.take_typed();
  return answers;
}
