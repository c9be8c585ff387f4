// A row worker (see row_workers.js): its own instance of the row engines,
// given as a compiled module by the page. It takes a view, then rows of it,
// one row per turn so that the end of a view is seen between two rows, and
// returns each row's bands; rows of a view that has ended are dropped.
let engine = null;
const early = [];   // messages that came before the engine was ready
const queue = [];   // rows of the current view not yet computed
let current = 0;    // the view being computed; 0 between views
let scheduled = false;
const turns = new MessageChannel();
turns.port1.onmessage = () => {
  scheduled = false;
  computeOne();
};

function schedule() {
  if (!scheduled && queue.length > 0) {
    scheduled = true;
    turns.port2.postMessage(0);
  }
}

function computeOne() {
  const task = queue.shift();
  if (task && task.id === current) {
    const count = engine._cplane_rows_compute(task.row);
    const at = engine._cplane_rows_bands();
    const bands = engine.HEAPU8.slice(at, at + count);
    postMessage({ id: task.id, row: task.row, count, bands }, [bands.buffer]);
  }
  schedule();
}

function handle(message) {
  if (message.type === 'view') {
    current = message.id;
    queue.length = 0;
    engine._cplane_rows_view(...message.fields);
  } else if (message.type === 'end') {
    if (current === message.id) current = 0;
    queue.length = 0;
  } else if (message.type === 'row') {
    queue.push(message);
    schedule();
  }
}

async function load({ engine: address, module }) {
  try {
    const factory = (await import(address)).default;
    engine = await factory({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(module, imports).then(instance => receive(instance, module),
          error => postMessage({ type: 'failed', reason: String(error && error.message || error) }));
        return {};
      },
    });
  } catch (error) {
    postMessage({ type: 'failed', reason: String(error && error.message || error) });
    return;
  }
  warmUp();
  for (const message of early.splice(0)) handle(message);
}

// Runs the real-path engine once on a small view of slow orbits (64 columns by
// 4 rows next to the cusp at 1/4, budget 2048) before the first message: the
// browser makes its optimised code only for code that has run, and would draw a
// worker's first rows of the first picture with its first, slower code. A
// view message replaces the view.
function warmUp() {
  // plane, hc, vc, fixed_r, fixed_i, step, aspect, centre_col, centre_row, width, height, iterations, switch
  engine._cplane_rows_view(0, 0.2501, 0, 0, 0, 0.0002 / 64, 1, 32, 2, 64, 4, 2048, 0x30);
  for (let row = 0; row < 4; ++row) engine._cplane_rows_compute(row);
}

onmessage = ({ data }) => {
  if (data.type === 'load') load(data);
  else if (engine) handle(data);
  else early.push(data);
};
