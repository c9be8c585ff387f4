/*
 * Carries the row source's calls over to the page's JavaScript, passing arrays as addresses in the
 * WebAssembly heap.
 */
#include "pc/web/page_row_workers.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, js_rows_workers, (), { return Module.page.rows ? Module.page.rows.workers() : 0; });
// HEAPF64 is indexed in doubles, so the byte address is divided by 8: address 64 with count 3
// reads elements 8 to 10. Array.from copies them out of the heap.
EM_JS(void, js_rows_begin, (const double* fields, int count), {
  Module.page.rows.begin(Array.from(HEAPF64.subarray(fields >> 3, (fields >> 3) + count)));
});
EM_JS(int, js_rows_take, (int row, uint8_t* bands), { return Module.page.rows.take(row, HEAPU8, bands); });
EM_ASYNC_JS(void, js_rows_wait, (int row), { await Module.page.rows.arrival(row); });
EM_JS(void, js_rows_end, (), { Module.page.rows.end(); });
// clang-format on

int page_row_workers() { return js_rows_workers(); }
void page_row_workers_begin(const double* fields, int count) { js_rows_begin(fields, count); }
int page_row_workers_take(int row, uint8_t* bands) { return js_rows_take(row, bands); }
void page_row_workers_wait(int row) { js_rows_wait(row); }
void page_row_workers_end() { js_rows_end(); }
