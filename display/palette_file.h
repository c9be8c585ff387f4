// The palette file: a text file of 32 decimal integers that replaces one colour
// table.
#pragma once

#include <cstdint>
#include <string>

#include "common/types.h"

// Clears the text screen, asks for a file name and fills colour table k from the
// file's first 32 integers. Reading stops at the first token that is not an
// integer; that entry and all later ones keep their values. A name that is not a
// readable regular file leaves the table unchanged and is reported to the user in
// one line; either way the call returns.
void load_palette_file(int16_t k);

// Opens `name` and reads its integers into `table` as above. Returns false, with
// one line reported, when the file cannot be opened as a regular file (the
// table unchanged) or a read fails (the entries read before it are kept).
bool read_palette_file(const std::string& name, ColourTable& table);
