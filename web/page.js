// The page around cplane and cplane-sw built for WebAssembly: it runs the
// program chosen by ?program=cplane|cplane-sw (&arg=1 for its first argument,
// &hercules=white|green|amber for the phosphor of Hercules dots, &threads=N for
// the threads computing rows, &simd=off for the module built without
// WebAssembly SIMD, which a browser without SIMD gets anyway, &relaxed=off for
// cplane's module with SIMD but without relaxed SIMD, which a browser without
// relaxed SIMD gets anyway, &keys=SCRIPT for
// keys in the CPLANE_KEYS notation that the program types first),
// shows the PC's monitor on the canvas, types the keys pressed on it (and the
// on-screen keys), downloads the screen prints, brings in the files the
// program asks for, and offers to start again when the program has ended.
//
// For tests: document.body.dataset.state is "loading", "running", "waiting"
// (for a key or a typed line), "file" (asking for a file the program opens:
// a file input, answered through the file chooser) or "ended";
// dataset.status the exit status; dataset.module the program's module
// (cplane, cplane-relaxed, cplane-nosimd, ...) and dataset.workers the number of row workers;
// window.cplaneText() the text screen as an
// array of 25 lines (trailing blanks removed, as a text print has them);
// window.cplaneAddFile(name, bytes) gives the page a file as a drop does.
import { encode } from 'fast-png';
import { RowWorkers, workerCount } from './row_workers.js';
import { pngText, printLink, viewLink } from './view_links.js';

const params = new URLSearchParams(location.search);
const program = params.get('program') === 'cplane-sw' ? 'cplane-sw' : 'cplane';
const arg = params.get('arg');
const programArguments = arg !== null ? [arg] : [];
const hercules = params.get('hercules');  // the phosphor, as CPLANE_HERCULES_COLOUR sets it
// The page's own settings, which a link to a view keeps: the phosphor, the
// threads and the module without SIMD or relaxed SIMD where the page was opened
// with them.
const off = name => (params.get(name) === 'off' ? 'off' : null);
const keptSettings = { hercules, threads: params.get('threads'), simd: off('simd'), relaxed: off('relaxed') };
// The link's keys, typed by the program started with the page (not after "Start again").
let linkKeys = params.get('keys');

// A module of one function that returns a SIMD vector (i32.const 0, i8x16.splat):
// valid only where the browser has WebAssembly SIMD.
const simdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
  10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
// One that returns f64x2.relaxed_madd of three vectors (each i32.const 0,
// i8x16.splat): valid only where the browser has relaxed SIMD.
const relaxedProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
  10, 19, 1, 17, 0, 65, 0, 253, 15, 65, 0, 253, 15, 65, 0, 253, 15, 253, 135, 2, 11]);
const simd = params.get('simd') !== 'off' && WebAssembly.validate(simdProbe);
// Only cplane has a module with relaxed SIMD (its checked engine's fused multiply-add).
const relaxed = simd && program === 'cplane' && params.get('relaxed') !== 'off' && WebAssembly.validate(relaxedProbe);
const moduleName = relaxed ? `${program}-relaxed` : simd ? program : `${program}-nosimd`;
document.body.dataset.module = moduleName;
// The row workers, started once the program has had its first turn (so as not
// to hold up the first menu), or at its first picture if that comes first.
const workers = workerCount(params.get('threads'), navigator.hardwareConcurrency);
let rowWorkers = null;
function startRowWorkers() {
  if (workers > 0 && !rowWorkers) rowWorkers = new RowWorkers(workers, new URL(`./rows-${moduleName}.js`, import.meta.url));
}
document.body.dataset.workers = String(workers);

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d');
const $ = id => document.getElementById(id);

const cursorBlinkMs = 267;  // the cursor's phase, as on the VGA

let instance = null;   // the running program's module; null when none runs
let textLines = [];    // the text screen, as the program last showed it
let shown = null;      // {image, withCursor}: what the canvas shows (the text screen in both cursor phases)
let cursorOn = true;
// Files the user gave the page (dropped, or picked for the program) and the
// prints it made: each run finds them in its file system, so that prints go
// on numbering and a palette file stays at hand after "Start again".
const keptFiles = new Map();

// What lasts across visits, in the browser's storage (none where it refuses):
// the name of the last print, so that the numbering goes on, and the files the
// user gave the page, until removed.
const storage = (() => { try { return window.localStorage; } catch (e) { return null; } })();
const lastPrintKey = 'cplane.last-print';
const filesKey = 'cplane.files';
function stored(key, otherwise) {
  try { return JSON.parse(storage.getItem(key)) ?? otherwise; } catch (e) { return otherwise; }
}
function store(key, value) {
  try { storage.setItem(key, JSON.stringify(value)); } catch (e) { /* full, or refused: kept for this visit */ }
}
const toBase64 = bytes => btoa(Array.from(bytes, b => String.fromCharCode(b)).join(''));
const fromBase64 = text => Uint8Array.from(atob(text), c => c.charCodeAt(0));
// A file the user gave: kept for this visit and the next ones.
function keepGivenFile(name, bytes) {
  keptFiles.set(name, bytes);
  store(filesKey, { ...stored(filesKey, {}), [name]: toBase64(bytes) });
  showKeptFiles();
}
function removeGivenFile(name) {
  keptFiles.delete(name);
  const files = stored(filesKey, {});
  delete files[name];
  store(filesKey, files);
  if (instance) try { instance.FS.unlink(name); } catch (e) { /* not there */ }
  showKeptFiles();
}
// The list of files given to the page, each with its button to remove it.
function showKeptFiles() {
  const list = $('kept-files');
  list.replaceChildren();
  for (const name of Object.keys(stored(filesKey, {})).filter(n => keptFiles.has(n))) {
    const item = document.createElement('li');
    const remove = document.createElement('button');
    remove.textContent = 'Remove';
    remove.dataset.file = name;
    remove.setAttribute('aria-label', `Remove ${name}`);
    remove.addEventListener('click', () => removeGivenFile(name));
    item.append(`${name} `, remove);
    list.append(item);
  }
  $('kept').hidden = list.children.length === 0;
}
for (const [name, text] of Object.entries(stored(filesKey, {}))) {
  try { keptFiles.set(name, fromBase64(text)); } catch (e) { /* damaged: left out */ }
}

function setState(state) {
  if (state !== 'running' && statusTimer !== null) writeStatus();
  document.body.dataset.state = state;
  showHint();
}

// The program's status line, and the page's hint under it at the wait after a
// picture: what the keys do there. While the program runs, the line goes to the
// page at most every statusIntervalMs (it changes with each row drawn, and a
// change of the tab's title costs the browser more than a row of the picture);
// the last one is there when the program waits or ends.
const statusIntervalMs = 50;
let statusLine = '';
let statusWrittenAt = -Infinity;
let statusTimer = null;
const pictureDone = / \u00b7 (done|stopped)( \u00b7 last print [^ ]+)?$/;
function showStatus(line) {
  statusLine = line;
  const wait = statusWrittenAt + statusIntervalMs - performance.now();
  if (wait <= 0 || document.body.dataset.state !== 'running') writeStatus();
  else if (statusTimer === null) statusTimer = setTimeout(writeStatus, wait);
  showHint();
}
function writeStatus() {
  clearTimeout(statusTimer);
  statusTimer = null;
  statusWrittenAt = performance.now();
  $('status').textContent = statusLine;
  document.title = statusLine || program;
}
function showHint() {
  const waitingAfterPicture = document.body.dataset.state === 'waiting' && pictureDone.test(statusLine);
  $('hint').textContent = waitingAfterPicture ? 'Arrows: cross-hair \u00b7 End: end \u00b7 other keys: draw again' : '';
}

// The program waiting for a key or a click: woken by the next one.
let wakeProgram = null;
function inputArrived() {
  const wake = wakeProgram;
  wakeProgram = null;
  if (wake) wake();
}
// One turn of the page for the drawing program: a message to itself comes back
// after the input and drawing waiting now, without a timer's delay (which is
// at least 4 ms, and a second in a hidden tab).
const turns = new MessageChannel();
const turnsWaiting = [];
turns.port1.onmessage = () => turnsWaiting.shift()();
function nextTurn() {
  return new Promise(resolve => {
    turnsWaiting.push(resolve);
    turns.port2.postMessage(0);
  });
}

function nextInput(ms) {
  return new Promise(resolve => {
    const timer = setTimeout(() => { wakeProgram = null; resolve(); }, ms);
    wakeProgram = () => { clearTimeout(timer); resolve(); };
  });
}

function drawShown() {
  if (shown) context.putImageData(cursorOn && shown.withCursor ? shown.withCursor : shown.image, 0, 0);
}
setInterval(() => {
  cursorOn = !cursorOn;
  if (shown && shown.withCursor) drawShown();
}, cursorBlinkMs);

function writeKeptFile(fs, name, bytes) {
  const slash = name.lastIndexOf('/');
  if (slash > 0) fs.mkdirTree(name.slice(0, slash));
  fs.writeFile(name, bytes);
}

function download(name, bytes) {
  keptFiles.set(name, bytes);
  store(lastPrintKey, name);
  const type = name.endsWith('.png') ? 'image/png' : 'text/plain';
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

// A key of a text chunk as the native print takes it: 1 to 79 printable
// ASCII characters, no leading, trailing or double spaces.
function usableKey(key) {
  return /^[\x21-\x7e]([\x20-\x7e]{0,77}[\x21-\x7e])?$/.test(key) && !key.includes('  ');
}

// The indexed PNG of a screen print: its indices, its palette of RGB triples,
// and the text pairs (NUL-separated UTF-8) whose values fast-png can write.
function encodePng(indices, width, height, paletteBytes, textBytes) {
  const palette = [];
  for (let i = 0; i < paletteBytes.length; i += 3) palette.push([paletteBytes[i], paletteBytes[i + 1], paletteBytes[i + 2]]);
  const fields = new TextDecoder().decode(textBytes).split('\0');
  const text = {};
  for (let i = 0; i + 1 < fields.length; i += 2) {
    const [key, value] = [fields[i], fields[i + 1]];
    if (usableKey(key) && /^[\x00-\xff]*$/.test(value)) text[key] = value;
  }
  return encode({ width, height, data: Uint8Array.from(indices), depth: 8, channels: 1, palette, text });
}

// Asks the user for the file `name`: one dropped before under its name, else the
// file picker. Resolves once it is in the file system or the user said no.
function bringFile(module, name) {
  const base = name.slice(name.lastIndexOf('/') + 1);
  if (keptFiles.has(base)) {
    writeKeptFile(module.FS, name, keptFiles.get(base));
    return Promise.resolve();
  }
  return new Promise(resolve => {
    const panel = $('file-request'), input = $('file-input');
    $('file-name').textContent = name;
    panel.hidden = false;
    const done = () => {
      panel.hidden = true;
      input.onchange = input.oncancel = null;
      $('file-choose').onclick = $('file-cancel').onclick = null;
      input.value = '';
      canvas.focus();
      resolve();
    };
    input.onchange = async () => {
      const file = input.files[0];
      if (file) {
        const bytes = new Uint8Array(await file.arrayBuffer());
        keepGivenFile(name, bytes);
        writeKeptFile(module.FS, name, bytes);
      }
      done();
    };
    input.oncancel = done;
    $('file-choose').onclick = () => input.click();
    $('file-cancel').onclick = done;
    try { input.click(); } catch (e) { /* the button is there */ }
  });
}

// 0x00RRGGBB pixels into the canvas image `image`.
function imageOf(pixels, image) {
  const rgba = image.data;
  for (let i = 0, o = 0; i < pixels.length; ++i, o += 4) {
    const p = pixels[i];
    rgba[o] = p >>> 16 & 255;
    rgba[o + 1] = p >>> 8 & 255;
    rgba[o + 2] = p & 255;
    rgba[o + 3] = 255;
  }
  return image;
}

function pageFor(getModule) {
  return {
    draw(pixels, withCursor, width, height) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      const reuse = shown && shown.image.width === width && shown.image.height === height;
      shown = {
        image: imageOf(pixels, reuse ? shown.image : context.createImageData(width, height)),
        withCursor: withCursor && imageOf(withCursor, reuse && shown.withCursor ? shown.withCursor : context.createImageData(width, height)),
      };
      cursorOn = true;
      drawShown();
    },
    textScreen(lines) { textLines = lines.split('\n').slice(0, 25); },
    status(line) { showStatus(line); },
    message(line) { $('message').textContent = downloadedPrint(line); },
    state(state) { setState(state); },
    download,
    bringFile(name) { return bringFile(getModule(), name); },
    nextInput,
    nextTurn,
    encodePng,
    get rows() { startRowWorkers(); return rowWorkers; },
  };
}

// Hands a key to the program; true when the PC took it.
function typeKey(key, held) {
  if (!instance || document.body.dataset.state === 'ended') return false;
  const length = instance.lengthBytesUTF8(key) + 1;
  const buffer = instance._malloc(length);
  instance.stringToUTF8(key, buffer, length);
  const taken = instance._cplane_key(buffer, held) !== 0;
  instance._free(buffer);
  // The program has a key to read: it is running until it waits again, so a
  // test that waits for "waiting" after typing sees the answer taken.
  if (taken && document.body.dataset.state === 'waiting') setState('running');
  if (taken) inputArrived();
  return taken;
}

// Ctrl+], which the PC has no key for, gives the focus back to the page: to the
// first on-screen key, from which Tab goes on through the page.
function leavesTheScreen(event) {
  return event.ctrlKey && !event.altKey && (event.key === ']' || event.code === 'BracketRight');
}

function keyDown(event) {
  if (event.isComposing) return;
  if (leavesTheScreen(event)) {
    event.preventDefault();
    document.querySelector('#keys button').focus();
    return;
  }
  const held = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
  if (typeKey(event.key, held)) event.preventDefault();
}
canvas.addEventListener('keydown', keyDown);

// A touch screen's keyboard, through a text field: its key presses where they
// name a key, else the text it puts into the field, one character at a time.
const typing = $('typing');
typing.addEventListener('keydown', keyDown);
typing.addEventListener('input', () => {
  for (const character of typing.value) typeKey(character, 0);
  typing.value = '';
});
$('keyboard').addEventListener('click', () => typing.focus());

$('full-screen').addEventListener('click', () => {
  // The monitor and the on-screen keys, for a touch screen.
  const screenAndKeys = $('console');
  if (screenAndKeys.requestFullscreen) screenAndKeys.requestFullscreen().then(() => canvas.focus(), () => {});
});

for (const button of document.querySelectorAll('#keys button[data-key]')) {
  // The canvas keeps the focus, so typing goes on where the touch left off.
  button.addEventListener('pointerdown', event => event.preventDefault());
  button.addEventListener('click', () => {
    typeKey(button.dataset.key, 0);
    canvas.focus();
  });
}

// A click on a picture: the frame position under the pointer; the second click
// of a double click takes the point. A click on the screen while it has not the
// focus only gives it the focus.
let focusedBeforeClick = false;
canvas.addEventListener('pointerdown', () => { focusedBeforeClick = document.activeElement === canvas; });
canvas.addEventListener('click', event => {
  const focused = focusedBeforeClick;
  focusedBeforeClick = false;
  canvas.focus();
  if (!focused) return;
  if (!instance || !shown || shown.withCursor || event.button !== 0) return;
  const box = canvas.getBoundingClientRect();
  const x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
  const y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
  instance._cplane_pointer(x, y, event.detail === 2 ? 1 : 0);
  if (document.body.dataset.state === 'waiting') setState('running');
  inputArrived();
});

// A wheel step on a picture while the screen has the focus: a zoom there (up
// in, down out). A trackpad's small deltas add up to whole steps (a notch is
// 100 pixels, 3 lines or a page), the sum starting again when the direction
// turns. Without the focus the wheel scrolls the page as usual.
const WHEEL_STEP = [100, 3, 1];  // by WheelEvent.deltaMode: pixels, lines, pages
let wheelSum = 0;
canvas.addEventListener('wheel', event => {
  if (document.activeElement !== canvas) return;
  event.preventDefault();
  if (!instance || !shown || shown.withCursor) return;
  const delta = event.deltaY / (WHEEL_STEP[event.deltaMode] || 1);
  if (delta === 0) return;
  if (Math.sign(delta) !== Math.sign(wheelSum)) wheelSum = 0;
  wheelSum += delta;
  if (Math.abs(wheelSum) < 1) return;
  const down = wheelSum > 0;  // deltaY grows toward the user
  wheelSum = 0;
  const box = canvas.getBoundingClientRect();
  const x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
  const y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
  instance._cplane_pointer(x, y, down ? 3 : 2);
  if (document.body.dataset.state === 'waiting') setState('running');
  inputArrived();
}, { passive: false });

document.addEventListener('dragover', event => {
  event.preventDefault();
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
// A screen print of either program given to the page draws its view again: the
// page goes to the link its text chunks make.
function openPrint(bytes) {
  const link = printLink(location.href, pngText(bytes), keptSettings);
  if (link) location.assign(link);
  return link !== null;
}

// A file the user gives the page: a print draws its view; anything else is
// there for the program under its name.
function addFile(name, bytes) {
  if (/\.png$/i.test(name) && openPrint(bytes)) return;
  keepGivenFile(name, bytes);
  if (instance) writeKeptFile(instance.FS, name, bytes);
  $('message').textContent = `${name} is there for the program to open`;
}
document.addEventListener('drop', async event => {
  event.preventDefault();
  document.body.classList.remove('dropping');
  for (const file of event.dataTransfer.files) addFile(file.name, new Uint8Array(await file.arrayBuffer()));
  canvas.focus();
});

function ended(status) {
  clearTimeout(statusTimer);
  statusTimer = null;
  document.body.dataset.status = String(status);
  const line = statusLine ? statusLine.replace(pictureDone, '$2') : program;
  $('status').textContent = document.title = `${line} \u00b7 ended`;
  setState('ended');
  $('ending').textContent = `${program} has ended (status ${status}).`;
  $('ended').hidden = false;
  $('again').focus({ preventScroll: true });
}

// The program's word that it wrote a print, as the page has it: a download.
function downloadedPrint(line) {
  const written = /^(.*): screen print written to (?:.*\/)?([^/]+)$/.exec(line);
  return written ? `${written[1]}: screen print downloaded as ${written[2]}` : line;
}

// A line the program wrote to standard error: shown in place of the last
// message while it runs; after it has ended, the lines gather.
function errorLine(line) {
  const message = $('message');
  const lines = message.textContent ? message.textContent.split('\n') : [];
  if (document.body.dataset.state !== 'ended') lines.length = 0;
  if (lines[lines.length - 1] !== line) lines.push(line);
  message.textContent = lines.join('\n');
}

// The program's module could not be loaded or compiled (a browser that refuses
// it, a file missing on the server): one line saying so, and "Start again".
function notStarted(reason) {
  const line = String(reason && reason.message || reason || 'unknown reason').split('\n')[0]
    .replace(/^Aborted\((.*)\)$/, '$1');
  errorLine(`${program} could not be started: this browser could not load ${moduleName}.wasm (${line})`);
  document.body.dataset.status = '';
  setState('ended');
  $('ending').textContent = `${program} could not be started.`;
  $('ended').hidden = false;
}

async function start() {
  $('ended').hidden = true;
  $('message').textContent = '';
  textLines = [];
  document.body.dataset.status = '';
  setState('loading');
  let factory;
  try {
    // The program's module sits beside the page (not bundled with it).
    factory = (await import(new URL(`./${moduleName}.js`, import.meta.url).href)).default;
  } catch (error) {
    notStarted(error);
    return;
  }
  let module = null;
  let running = false;  // the module was loaded and its program started
  let failed = false;
  const loadFailed = reason => {
    if (!failed) notStarted(reason);
    failed = true;
  };
  try {
    await factory({
      arguments: programArguments,
      page: pageFor(() => module),
      print: line => console.log(line),
      // Before the program runs, a line here is the loader's account of a failure,
      // which loadFailed sums up.
      printErr: line => { console.log('stderr: ' + line); if (running) errorLine(line); },
      preRun: [m => {
        instance = module = m;
        running = true;
        setTimeout(startRowWorkers, 0);  // after the program's first turn, which shows the menu
        // The program's own row source on its one thread; the page's workers compute ahead.
        m.ENV.CPLANE_THREADS = '1';
        if (hercules !== null) m.ENV.CPLANE_HERCULES_COLOUR = hercules;
        if (linkKeys) m.ENV.CPLANE_KEYS = linkKeys;
        linkKeys = null;
        for (const [name, bytes] of keptFiles) writeKeptFile(m.FS, name, bytes);
        // The last print of an earlier visit, for its number (the program numbers on from the highest).
        const lastPrint = stored(lastPrintKey, null);
        if (typeof lastPrint === 'string' && /^screen-\d+\.(png|txt)$/.test(lastPrint) && !keptFiles.has(lastPrint))
          writeKeptFile(m.FS, lastPrint, new Uint8Array(0));
      }],
      onExit: status => { instance = null; ended(status); },
      onAbort: what => {
        instance = null;
        if (!running) return loadFailed(what);
        errorLine(`${program}: ${what}`);
        ended(1);
      },
    });
  } catch (error) {
    if (!running) loadFailed(error);
  }
}

// "Link to this view": the link that draws the view on the screen, shown and
// copied (where the browser lets the page write to the clipboard).
$('link').addEventListener('click', async () => {
  let program_ = program, argument = arg ?? '', keys = '';
  if (instance && document.body.dataset.state !== 'ended') {
    const at = instance._cplane_view_link();
    [program_, argument, keys] = instance.UTF8ToString(at).split('\n');
    instance._free(at);
  }
  const link = viewLink(location.href, program_, argument, keys, keptSettings);
  const shown = $('view-link-address');
  shown.href = shown.textContent = link;
  $('view-link').hidden = false;
  let copied = false;
  try {
    await navigator.clipboard.writeText(link);
    copied = true;
  } catch (e) { /* the link is shown to copy by hand */ }
  $('view-link-note').textContent = copied ? 'Link copied:' : 'Link:';
});

$('open-print').addEventListener('click', () => $('print-input').click());
$('print-input').addEventListener('change', async () => {
  const file = $('print-input').files[0];
  $('print-input').value = '';
  if (file && !openPrint(new Uint8Array(await file.arrayBuffer())))
    $('message').textContent = `${file.name} is not a screen print of cplane or cplane-sw`;
});

$('again').addEventListener('click', () => {
  if (document.body.dataset.state !== 'ended') return;  // one program at a time
  start();
  canvas.focus();
});

for (const link of document.querySelectorAll('#programs a')) {
  if (link.dataset.program === program && link.dataset.arg === (arg ?? '')) link.setAttribute('aria-current', 'page');
}

// As a dropped file: `bytes` an array of byte values or a string.
window.cplaneAddFile = (name, bytes) =>
  addFile(name, typeof bytes === 'string' ? new TextEncoder().encode(bytes) : Uint8Array.from(bytes));

window.cplaneText = () => {
  const lines = textLines.slice(0, 25);
  while (lines.length < 25) lines.push('');
  return lines;
};

showKeptFiles();
canvas.focus();
start();
