// The start-up queries over two pipes: the test writes the terminal's answers
// beforehand and reads back what was asked.
#include "pc/terminal/terminal_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct Asked {
  ProbeAnswers answers;
  std::string queries;  // all that was written to the terminal
};

// Plays the terminal for one probe. Both write ends stay open in this process until the closing
// loop, so the probe meets no end of file and has to tell from the replies themselves that it is
// done.
Asked probe_with(const std::string& replies, ProbeQueries queries) {
  int terminal_in[2], terminal_out[2];
  EXPECT_EQ(pipe(terminal_in), 0);
  // Non-blocking because the write end is still open when the loop below drains this pipe: once
  // the queries are read, read() fails with EAGAIN and the loop ends. A blocking read would wait
  // forever.
  EXPECT_EQ(pipe2(terminal_out, O_NONBLOCK), 0);
  EXPECT_EQ(write(terminal_in[1], replies.data(), replies.size()), ssize_t(replies.size()));
  Asked asked;
  // A minute: the answers are in the pipe already, so this returns at once unless the probe is wrong.
  asked.answers = probe_terminal(terminal_in[0], terminal_out[1], queries, 60000);
  char bytes[4096];
  ssize_t n;
  while ((n = read(terminal_out[0], bytes, sizeof bytes)) > 0) asked.queries.append(bytes, static_cast<size_t>(n));
  for (int fd : {terminal_in[0], terminal_in[1], terminal_out[0], terminal_out[1]}) close(fd);
  return asked;
}

TEST(TerminalProbe, AsksOnlyWhatTheTerminalMayTake) {
  const struct {
    const char* terminal;
    ProbeQueries queries;
    const char* sent;
  } cases[] = {
      {"a terminal", {true, true}, "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[>0q\033[?2;1;0S\033[?2;4;0S\033[16t\033[c"},
      {"a multiplexer: no kitty string", {false, true}, "\033[>0q\033[?2;1;0S\033[?2;4;0S\033[16t\033[c"},
      {"the Linux console", {false, false}, "\033[16t\033[c"},
  };
  // The only reply is the attributes answer, to the ESC [ c that closes every row. Whole strings
  // are compared, so a query too many or out of order fails too.
  for (const auto& c : cases) EXPECT_EQ(probe_with("\033[?1;2c", c.queries).queries, c.sent) << c.terminal;
}

// Every row ends with the attributes answer. The sixel maximum is taken for width and height
// separately: 1200 x 300 and 640 x 800 give 1200 x 800. A cell answer names the height first, so
// ESC [6;20;10t is a cell 10 wide and 20 high.
TEST(TerminalProbe, TheAnswersAreTaken) {
  const struct {
    const char* terminal;
    std::string replies;
    std::string version;
    // Both stay 0 when no usable geometry came, as after a failure status or an answer about
    // another item.
    int sixel_width, sixel_height;
    int cell_width, cell_height;
    std::string typed;
  } cases[] = {
      {"xterm -ti vt340 of 80 x 24 cells",
       "\033P>|XTerm(379)\033\\\033[?2;0;480;312S\033[?2;0;1000;1000S\033[?63;1;2;4;6;9;15;16;22;28c", "XTerm(379)",
       1000, 1000, 0, 0, ""},
      {"the greater of the two, whichever comes first", "\033[?2;0;1000;1000S\033[?2;0;480;312S\033[?62;4c", "", 1000,
       1000, 0, 0, ""},
      {"only the current geometry", "\033[?2;0;948;780S\033[?62;4c", "", 948, 780, 0, 0, ""},
      {"each way on its own", "\033[?2;0;1200;300S\033[?2;0;640;800S\033[?62;4c", "", 1200, 800, 0, 0, ""},
      {"a failure status", "\033[?2;3;0S\033[?2;1;2000;2000S\033[?62;4c", "", 0, 0, 0, 0, ""},
      {"the colour registers, item 1", "\033[?1;0;1024S\033[?62;4c", "", 0, 0, 0, 0, ""},
      {"a geometry of nothing", "\033[?2;0;0;0S\033[?62;4c", "", 0, 0, 0, 0, ""},
      {"foot", "\033P>|foot(1.13.1)\033\\\033[?2;0;10000;10000S\033[?2;0;10000;10000S\033[6;20;10t\033[?62;4;22c",
       "foot(1.13.1)", 10000, 10000, 10, 20, ""},
      {"keys typed meanwhile", "a\033P>|XTerm(379)\033\\\033[1;2Sb\033[?1;2c", "XTerm(379)", 0, 0, 0, 0,
       "a\033[1;2Sb"},
      {"no answer but the attributes", "\033[?1;2c", "", 0, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    const ProbeAnswers answers = probe_with(c.replies, {true, true}).answers;
    EXPECT_TRUE(answers.answered) << c.terminal;
    EXPECT_EQ(answers.version, c.version) << c.terminal;
    EXPECT_EQ(answers.sixel_width, c.sixel_width) << c.terminal;
    EXPECT_EQ(answers.sixel_height, c.sixel_height) << c.terminal;
    EXPECT_EQ(answers.cell_width, c.cell_width) << c.terminal;
    EXPECT_EQ(answers.cell_height, c.cell_height) << c.terminal;
    EXPECT_EQ(answers.typed, c.typed) << c.terminal;
  }
}

}  // namespace
