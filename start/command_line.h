// The two informational command lines: `--help` and `--version`, each as the
// whole first argument with no other argument after it. Every other command line
// belongs to the program, where only the first character of the first argument
// counts (`1` for fixed point).
#pragma once

// When argv is `PROGRAM --help` or `PROGRAM --version`, prints the usage or the
// version on standard output, sets `status` to the exit status and returns true;
// otherwise returns false and leaves `status` alone.
bool informational_argument(int argc, char** argv, int& status);
