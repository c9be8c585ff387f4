// The page's own modules that need no browser, under Node: the number of row
// workers a page starts, the text chunks read from a print, and the links that
// draw a view.
//
// usage: node page_modules_test.mjs
import assert from 'node:assert/strict';
import test from 'node:test';
import { maxWorkers, workerCount } from '../../web/row_workers.js';
import { pngText, printLink, viewLink } from '../../web/view_links.js';

test('the number of row workers follows &threads=N, else the device', () => {
  const cases = [
    // [threads, hardware threads, workers]
    ['1', 8, 0],       // the page's own thread alone
    ['2', 8, 2],
    ['3', 1, 3],
    [' 4', 8, 4],
    ['64', 8, 64],
    ['65', 8, maxWorkers],
    ['100000', 8, maxWorkers],
    [null, 8, 8],
    [null, 1, 0],
    [null, undefined, 0],
    ['0', 6, 6],       // not a positive number: the device's
    ['-3', 6, 6],
    ['many', 6, 6],
    ['', 6, 6],
  ];
  for (const [threads, hardware, workers] of cases)
    assert.equal(workerCount(threads, hardware), workers, `threads=${threads}, hardware ${hardware}`);
  assert.equal(maxWorkers, 64);
});

// A PNG's signature, then chunks: [type, bytes].
function png(chunks) {
  const bytes = [137, 80, 78, 71, 13, 10, 26, 10];
  for (const [type, data] of chunks) {
    const n = data.length;
    bytes.push(n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255, ...Buffer.from(type, 'latin1'), ...data, 0, 0, 0, 0);
  }
  return Uint8Array.from(bytes);
}
const tEXt = (key, value) => ['tEXt', [...Buffer.from(key, 'latin1'), 0, ...Buffer.from(value, 'latin1')]];

test('text chunks are read from a print, and only from a PNG', () => {
  const print = png([['IHDR', new Array(13).fill(0)], tEXt('Software', 'cplane-sw'), ['IDAT', [1, 2, 3]],
    tEXt('CPLANE_KEYS', 'F7 F2 F2 F1 "0\\n0\\n-0.5\\n0\\n3\\n" F12 End'), tEXt('Comment', 'caf\xe9'), ['IEND', []],
    tEXt('After', 'the end')]);
  assert.deepEqual(pngText(print), {
    Software: 'cplane-sw', CPLANE_KEYS: 'F7 F2 F2 F1 "0\\n0\\n-0.5\\n0\\n3\\n" F12 End', Comment: 'caf\xe9',
  });
  assert.equal(pngText(Uint8Array.from(Buffer.from('GIF89a....'))), null);
  assert.equal(pngText(new Uint8Array(0)), null);
  // A chunk cut short, and one whose length runs past the end: what can be read.
  const cut = png([tEXt('Software', 'cplane')]);
  assert.deepEqual(pngText(cut.subarray(0, cut.length - 6)), { Software: 'cpla' });
  assert.deepEqual(pngText(png([['tEXt', [0, 65]]])), {});  // no keyword
});

test('a print links to its program with its keys, without the closing print and End', () => {
  const page = 'http://example.org/cplane/index.html?program=cplane&threads=3&keys=F1#x';
  const cases = [
    // [text chunks, the link's settings]
    [{ Software: 'cplane', CPLANE_KEYS: 'F7 F2 F2 F1 "0\\n" F12 End' }, { program: 'cplane', keys: 'F7 F2 F2 F1 "0\\n"' }],
    [{ Software: 'cplane-sw', CPLANE_KEYS: 'F4 F1 F1 F2 "1\\n" F12 End', 'cplane argument': '1' },
      { program: 'cplane-sw', arg: '1', keys: 'F4 F1 F1 F2 "1\\n"' }],
    // Keys that do not end with the print and End stay whole.
    [{ Software: 'cplane', CPLANE_KEYS: 'F7 F12 End F1' }, { program: 'cplane', keys: 'F7 F12 End F1' }],
    [{ Software: 'cplane' }, { program: 'cplane' }],
  ];
  for (const [text, want] of cases) {
    const link = new URL(printLink(page, text));
    assert.equal(link.origin + link.pathname, 'http://example.org/cplane/index.html');
    assert.equal(link.hash, '');
    assert.deepEqual(Object.fromEntries(link.searchParams), want, JSON.stringify(text));
  }
  for (const text of [null, {}, { Software: 'fractint' }, { Software: 'cplane ' }])
    assert.equal(printLink(page, text), null, JSON.stringify(text));
});

test('a view link keeps only the settings asked for, and survives its own address', () => {
  const keys = 'F7 F2 F2 F1 "0\\n0\\n-0.5\\n0\\n3\\n" +S &x=1 #';
  const link = viewLink('http://h/index.html?simd=off', 'cplane', '', keys, { hercules: 'green', threads: null });
  const url = new URL(link);
  assert.deepEqual(Object.fromEntries(url.searchParams), { program: 'cplane', hercules: 'green', keys });
});
