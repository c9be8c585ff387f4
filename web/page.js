// The page around cplane and cplane-sw built for WebAssembly: it runs the
// program chosen by ?program=cplane|cplane-sw (&arg=1 for its first argument),
// shows the PC's monitor on the canvas, types the keys pressed on it (and the
// on-screen keys), downloads the screen prints, brings in the files the
// program asks for, and offers to start again when the program has ended.
//
// For tests: document.body.dataset.state is "loading", "running", "waiting"
// (for a key or a typed line), "file" (asking for a file the program opens:
// a file input, answered through the file chooser) or "ended";
// dataset.status the exit status;
// window.cplaneText() the text screen as 25 lines.
import { encode } from 'fast-png';

const params = new URLSearchParams(location.search);
const program = params.get('program') === 'cplane-sw' ? 'cplane-sw' : 'cplane';
const arg = params.get('arg');
const programArguments = arg !== null ? [arg] : [];

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d');
const $ = id => document.getElementById(id);

const cursorBlinkMs = 267;  // the cursor's phase, as on the VGA
const textForeground = '#aaaaaa';

let instance = null;   // the running program's module; null when none runs
let textLines = [];    // the text screen, as the program last showed it
let shown = null;      // {image, cursorRow, cursorCol}: what the canvas shows
let cursorOn = true;
// Files the user gave the page (dropped, or picked for the program) and the
// prints it made: each run finds them in its file system, so that prints go
// on numbering and a palette file stays at hand after "Start again".
const keptFiles = new Map();

function setState(state) { document.body.dataset.state = state; }

function drawShown() {
  if (!shown) return;
  context.putImageData(shown.image, 0, 0);
  if (shown.cursorRow >= 0 && cursorOn) {
    const cellWidth = shown.image.width / 80, cellHeight = shown.image.height / 25;
    context.fillStyle = textForeground;
    // The underline on the glyph's 14th and 15th of 16 lines.
    const first = Math.floor(cellHeight * 13 / 16), last = Math.floor(cellHeight * 14 / 16);
    context.fillRect(shown.cursorCol * cellWidth, shown.cursorRow * cellHeight + first, cellWidth, last - first + 1);
  }
}
setInterval(() => {
  cursorOn = !cursorOn;
  if (shown && shown.cursorRow >= 0) drawShown();
}, cursorBlinkMs);

function writeKeptFile(fs, name, bytes) {
  const slash = name.lastIndexOf('/');
  if (slash > 0) fs.mkdirTree(name.slice(0, slash));
  fs.writeFile(name, bytes);
}

function download(name, bytes) {
  keptFiles.set(name, bytes);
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

// A key- or text-chunk of the native print: 1 to 79 printable Latin-1
// characters, no leading, trailing or double spaces.
function usableKey(key) {
  return /^[\x21-\x7e\xa1-\xff]([\x20-\x7e\xa1-\xff]{0,77}[\x21-\x7e\xa1-\xff])?$/.test(key) && !key.includes('  ');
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
        keptFiles.set(name, bytes);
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

function pageFor(getModule) {
  return {
    draw(pixels, width, height, cursorRow, cursorCol) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      const image = context.createImageData(width, height);
      const rgba = image.data;
      for (let i = 0, o = 0; i < pixels.length; ++i, o += 4) {
        const p = pixels[i];
        rgba[o] = p >>> 16 & 255;
        rgba[o + 1] = p >>> 8 & 255;
        rgba[o + 2] = p & 255;
        rgba[o + 3] = 255;
      }
      shown = { image, cursorRow, cursorCol };
      cursorOn = true;
      drawShown();
    },
    textScreen(lines) { textLines = lines.split('\n').slice(0, 25); },
    status(line) { $('status').textContent = line; document.title = line || program; },
    message(line) { $('message').textContent = line; },
    state(state) { setState(state); },
    download,
    bringFile(name) { return bringFile(getModule(), name); },
    encodePng,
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
  return taken;
}

canvas.addEventListener('keydown', event => {
  if (event.isComposing) return;
  const held = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
  if (typeKey(event.key, held)) event.preventDefault();
});

for (const button of document.querySelectorAll('#keys button')) {
  // The canvas keeps the focus, so typing goes on where the touch left off.
  button.addEventListener('pointerdown', event => event.preventDefault());
  button.addEventListener('click', () => {
    typeKey(button.dataset.key, 0);
    canvas.focus();
  });
}

// A click on a picture: the frame position under the pointer; the second click
// of a double click takes the point.
canvas.addEventListener('click', event => {
  canvas.focus();
  if (!instance || !shown || shown.cursorRow >= 0 || event.button !== 0) return;
  const box = canvas.getBoundingClientRect();
  const x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
  const y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
  if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return;
  instance._cplane_pointer(x, y, event.detail === 2 ? 1 : 0);
  if (document.body.dataset.state === 'waiting') setState('running');
});

document.addEventListener('dragover', event => {
  event.preventDefault();
  document.body.classList.add('dropping');
});
document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
document.addEventListener('drop', async event => {
  event.preventDefault();
  document.body.classList.remove('dropping');
  for (const file of event.dataTransfer.files) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    keptFiles.set(file.name, bytes);
    if (instance) writeKeptFile(instance.FS, file.name, bytes);
    $('message').textContent = `${file.name} is there for the program to open`;
  }
  canvas.focus();
});

function ended(status) {
  document.body.dataset.status = String(status);
  setState('ended');
  $('ending').textContent = `${program} has ended (status ${status}).`;
  $('ended').hidden = false;
  $('again').focus({ preventScroll: true });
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

async function start() {
  $('ended').hidden = true;
  $('message').textContent = '';
  document.body.dataset.status = '';
  setState('loading');
  // The program's module sits beside the page (not bundled with it).
  const factory = (await import(new URL(`./${program}.js`, import.meta.url).href)).default;
  let module = null;
  await factory({
    arguments: programArguments,
    page: pageFor(() => module),
    print: line => console.log(line),
    printErr: line => { console.log('stderr: ' + line); errorLine(line); },
    preRun: [m => {
      instance = module = m;
      m.ENV.CPLANE_THREADS = '1';  // one thread: the page has no workers for the rows
      for (const [name, bytes] of keptFiles) writeKeptFile(m.FS, name, bytes);
    }],
    onExit: status => { instance = null; ended(status); },
    onAbort: what => { instance = null; errorLine(`${program}: ${what}`); ended(1); },
  });
}

$('again').addEventListener('click', () => { start(); canvas.focus(); });

for (const link of document.querySelectorAll('#programs a')) {
  if (link.dataset.program === program && link.dataset.arg === (arg ?? '')) link.setAttribute('aria-current', 'page');
}

window.cplaneText = () => {
  const lines = textLines.slice(0, 25);
  while (lines.length < 25) lines.push('');
  return lines;
};

canvas.focus();
start();
