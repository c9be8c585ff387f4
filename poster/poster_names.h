// Default poster names: poster-001.png, poster-002.png, ... (more digits past
// 999), numbered after the highest poster-NNN.png in the directory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

std::string poster_name(int64_t number);
// The number of a poster's name; 0 for any other name (fewer than three or
// more than eighteen digits included).
int64_t poster_number(std::string_view name);
// The highest poster number among the names in the directory; 0 if none or unreadable.
int64_t highest_poster_in(int dir_fd);
