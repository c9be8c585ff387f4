// The page's row workers: Web Workers (row_worker.js) that compute the rows of
// the view being drawn ahead of the program, each with its own instance of the
// row engines (rows-PROGRAM.wasm, compiled once here and handed to each). The
// program (fractal/web/page_row_source.cpp) starts a view with begin, takes its
// rows in order with take, waiting with arrival for one not yet there, and
// ends it with end. Only messages pass between the page and the workers, so a
// plain static file server (no cross-origin isolation) is enough.
//
// Rows are handed out in order, a few to each worker at a time, the next one
// to a worker as it returns one, so that a slow stretch of rows spreads over
// all workers. A worker drops the rows of a view that has ended.

// Rows given to a worker and not yet returned: enough that it has work while
// the page's thread is busy drawing between two of its turns.
const rowsInFlight = 4;

export class RowWorkers {
  // `engine`: the address of the row engines' module (rows-PROGRAM.js beside its .wasm).
  constructor(count, engine) {
    this.pool = [];
    this.broken = false;
    this.view = 0;       // the number of the view being drawn; 0 between views
    this.views = 0;
    this.height = 0;
    this.next = 0;       // the next row to hand out
    this.given = [];     // per worker: rows of this view handed out and not returned
    this.rows = new Map();  // row -> {count, bands}: returned, not yet taken
    this.waiting = null;    // {row, resolve}: the program waits for that row
    const wasm = new URL(engine.href.replace(/\.js$/, '.wasm'));
    const compiled = fetch(wasm).then(response => {
      if (!response.ok) throw new Error(`${wasm.pathname}: HTTP ${response.status}`);
      return response.arrayBuffer();
    }).then(bytes => WebAssembly.compile(bytes));
    for (let w = 0; w < count; ++w) {
      const worker = new Worker(new URL('./row_worker.js', import.meta.url), { type: 'module' });
      worker.onmessage = ({ data }) => this.returned(w, data);
      worker.onerror = event => this.fail(event.message || 'a row worker failed');
      this.pool.push(worker);
      this.given.push(0);
    }
    compiled.then(module => { for (const worker of this.pool) worker.postMessage({ type: 'load', engine: engine.href, module }); },
                  error => this.fail(String(error && error.message || error)));
  }

  // How many workers compute rows: 0 once one has failed (the program then
  // computes on its own thread).
  workers() { return this.broken ? 0 : this.pool.length; }

  // `fields`: the view's ViewTask, in the order cplane_rows_view takes them (height 10th).
  begin(fields) {
    this.view = ++this.views;
    this.height = fields[10];
    this.next = 0;
    this.given.fill(0);
    this.rows.clear();
    for (const worker of this.pool) worker.postMessage({ type: 'view', id: this.view, fields });
    this.handOut();
  }

  // The row's column count, its bands copied into `heap` at `at`; -1 while it is
  // not there, -2 when no worker will deliver it.
  take(row, heap, at) {
    const done = this.rows.get(row);
    if (!done) return this.broken ? -2 : -1;
    this.rows.delete(row);
    heap.set(done.bands, at);
    return done.count;
  }

  // Resolves when the row is there (or will never come).
  arrival(row) {
    if (this.rows.has(row) || this.broken) return Promise.resolve();
    return new Promise(resolve => { this.waiting = { row, resolve }; });
  }

  end() {
    if (this.view === 0) return;
    for (const worker of this.pool) worker.postMessage({ type: 'end', id: this.view });
    this.view = 0;
    this.rows.clear();
  }

  handOut() {
    while (this.view !== 0 && this.next < this.height) {
      let w = 0;
      for (let v = 1; v < this.pool.length; ++v) if (this.given[v] < this.given[w]) w = v;
      if (this.given[w] >= rowsInFlight) return;
      this.pool[w].postMessage({ type: 'row', id: this.view, row: this.next++ });
      ++this.given[w];
    }
  }

  returned(w, data) {
    if (data.type === 'failed') {
      this.fail(data.reason);
      return;
    }
    if (data.id !== this.view) return;  // a row of a view that has ended
    --this.given[w];
    this.rows.set(data.row, data);
    this.handOut();
    if (this.waiting && this.waiting.row === data.row) this.wake();
  }

  fail(reason) {
    if (!this.broken) console.warn(`row workers: ${reason}; the rows are computed on the page's thread`);
    this.broken = true;
    this.wake();
  }

  wake() {
    const waiting = this.waiting;
    this.waiting = null;
    if (waiting) waiting.resolve();
  }
}

// The number of workers for `threads` (the page's &threads=N, as CPLANE_THREADS:
// the threads computing rows): N workers for N above 1, none for 1 (the
// program's own thread computes), the device's thread count when unset or not a
// positive number. At most maxWorkers.
export const maxWorkers = 64;
export function workerCount(threads, hardware) {
  const n = /^\s*\d+/.test(threads ?? '') ? parseInt(threads, 10) : 0;
  const chosen = n > 0 ? n : (hardware > 0 ? hardware : 1);
  return chosen > 1 ? Math.min(chosen, maxWorkers) : 0;
}
