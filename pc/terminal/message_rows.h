// A message for the user laid out on the terminal's rows: whole, in as many
// rows as it needs, each shorter than the terminal is wide (so that writing it
// never wraps or scrolls), broken after a blank where a word would be cut.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// `line` without control characters, in rows of fewer than `columns`
// characters (UTF-8; at least one a row). The blank a row is broken at is left
// out; a word longer than a row is cut. At most `most_rows` rows: a longer
// message keeps its beginning. No rows for an empty line.
std::vector<std::string> message_rows(std::string_view line, int columns, int most_rows);
