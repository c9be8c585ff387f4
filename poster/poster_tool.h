// The poster tool's procedure: the command line, the print, and the poster or
// the film. Messages are one line each on standard error, "cplane-poster: ...".
// Statuses: 0 done; 2 a bad command line, print or size, or an output that
// cannot be written; 3 a point of the view ends the program (a floating-point
// error, as the program would report it); 1 the frames were written but the
// video could not be made. A stop (`stop` set to the signal) returns -1 after
// every file not yet whole is gone.
#pragma once

#include <atomic>

// This build's name: cplane-poster (x87 rule) or cplane-poster-sw.
const char* poster_tool_name();

int run_poster_tool(int argc, char** argv, const std::atomic<int>& stop);
