// The page's row workers (web/row_workers.js), as the browser build's row
// source calls them through the page's object Module.page.rows. They know
// nothing of what a row is: a view is a list of numbers handed to each
// worker's engine module, and a row comes back as its bands. Only
// page_row_workers_wait gives the page its turn (through Asyncify); the others
// return at once.
#pragma once

#include <cstdint>

// How many workers compute rows: 0 when the page started none, or they failed.
int page_row_workers();
// Starts a view: `fields` (`count` of them, each a float or a whole number,
// exact as a double) go to each worker's engine module.
void page_row_workers_begin(const double* fields, int count);
// The row's column count with its bands copied to `bands`; -1 while it is not
// there yet, -2 when the workers cannot deliver it.
int page_row_workers_take(int row, uint8_t* bands);
// Returns once the row is there, or will never come; the page has its turns meanwhile.
void page_row_workers_wait(int row);
// The view has ended: the workers drop its rows.
void page_row_workers_end();
