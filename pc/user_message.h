// Messages for the user: one line each, on standard error, beginning with the
// name of the program that writes them. Text that came from outside (a key
// script, a file or directory name, a typed answer) is shown through
// shown_in_message, so that it cannot send control sequences to the user's
// terminal and a long one does not flood it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The name messages begin with ("cplane" or "cplane-sw"); set once at start-up.
void set_program_name(std::string_view name);
const std::string& program_name();

// "NAME: text", the line as it goes to standard error (without the line feed).
std::string message_line(std::string_view text);

// `text` as a message may repeat it: valid UTF-8 characters as they are, but
// bytes below 0x20, DEL, the C1 controls (the bytes 0x80 to 0x9F and U+0080 to
// U+009F in UTF-8) and every byte that is not part of a UTF-8 character as
// \xNN, each byte on its own, a backslash as \\; longer than `limit` bytes,
// the characters within the first `limit` bytes followed by "...".
std::string shown_in_message(std::string_view text, size_t limit = 256);
