#pragma once

// The program: keeps the command-line switch, points display_memory at the
// Hercules memory, runs the setup dialogue, then the view loop until End, which
// restores the start-up video mode and ends with status 0 (through exit_program).
[[noreturn]] void program_entry(int argc, char** argv);
