// Links that draw a view: the page's address for a program, its first argument
// and a key script in the CPLANE_KEYS notation (&keys=), which the program types
// as if typed and then leaves the keyboard to the user; and the same link read
// from the text chunks of a screen print.

// The text chunks (tEXt, Latin-1) of a PNG file's bytes, as {keyword: text};
// null when the bytes are not a PNG file.
export function pngText(bytes) {
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  if (bytes.length < 8 || signature.some((b, i) => bytes[i] !== b)) return null;
  const text = {};
  const latin1 = part => String.fromCharCode(...part);
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;
    const type = latin1(bytes.subarray(at + 4, at + 8));
    const data = bytes.subarray(at + 8, Math.min(at + 8 + length, bytes.length));
    if (type === 'tEXt') {
      const nul = data.indexOf(0);
      if (nul > 0) text[latin1(data.subarray(0, nul))] = latin1(data.subarray(nul + 1));
    }
    if (type === 'IEND') break;
    at += 12 + length;
  }
  return text;
}

// The programs a link may name.
export const programs = ['cplane', 'cplane-sw'];

// The address on `page` that starts `program` with `argument` (empty for none)
// and types `keys`; `keep` are settings of the page's own address that stay.
export function viewLink(page, program, argument, keys, keep = {}) {
  const url = new URL(page);
  url.search = '';
  url.hash = '';
  url.searchParams.set('program', program);
  if (argument) url.searchParams.set('arg', argument);
  for (const [name, value] of Object.entries(keep)) if (value !== null) url.searchParams.set(name, value);
  if (keys) url.searchParams.set('keys', keys);
  return url.href;
}

// The link that draws the view a print shows, from its text chunks: the program
// its Software chunk names, with its CPLANE_KEYS script up to the print and the
// End that close it; null when the print is not one of these programs'.
export function printLink(page, text, keep = {}) {
  if (!text || !programs.includes(text.Software)) return null;
  const keys = (text.CPLANE_KEYS || '').replace(/ F12 End$/, '');
  return viewLink(page, text.Software, text['cplane argument'] || '', keys, keep);
}
