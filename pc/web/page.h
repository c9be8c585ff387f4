// The page around the program (web/page.js), as the browser build calls it:
// each function hands something to the page's object `Module.page` or asks it
// for something. Only page_take_turn, page_wait_for_input and page_bring_file give the page its turn
// (through Asyncify); the others return at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Shows an image of width x height 0x00RRGGBB pixels on the canvas. For the
// text screen, `with_cursor` is the same with the cursor shown, and the page
// blinks between the two; nullptr for a picture.
void page_draw(const uint32_t* pixels, const uint32_t* with_cursor, int width, int height);
// The text screen as 25 lines of UTF-8 (for window.cplaneText).
void page_text_screen(const std::string& lines);
void page_status(const std::string& status);
void page_message(const std::string& line);
// "running", "waiting" (for a key or a typed line) or "file" (for the user to
// give or refuse a file the program asks for).
void page_state(const char* state);
// Offers the bytes to the user as a download named `name`.
void page_download(const std::string& name, const uint8_t* bytes, size_t size);
// Asks the user for the file `name` (a file dropped on the page before, or the
// file picker) and puts it into the file system under that name; returns when
// it is there or the user declined.
void page_bring_file(const std::string& name);
// Gives the page one turn: what it has to do now (input, drawing), then back.
void page_take_turn();
// Gives the page its turn until a key or a click arrives, or `ms` milliseconds
// have passed.
void page_wait_for_input(int ms);
// Milliseconds on the page's clock.
double page_now();
// An indexed PNG of the picture made by the page (fast-png): `palette` holds
// `colours` RGB triples, `text` NUL-separated key and value pairs of `text_size`
// bytes. False with the page's reason in `error` when it could not.
bool page_encode_png(const uint8_t* pixels, int width, int height, const uint8_t* palette, int colours,
                     const char* text, size_t text_size, std::string& png, std::string& error);
