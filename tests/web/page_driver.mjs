// Drives the cplane page in headless Chromium: each run loads the page for one
// program, types its steps with real key events, saves the prints it downloads
// and reports what the page showed. Runs go in parallel, each in its own browser
// context (its own renderer process), in one browser.
//
// usage: node page_driver.mjs < plan.json > results.json
// plan: {"url": "http://127.0.0.1:PORT/index.html", "out": DIR, "parallel": N,
//        "runs": [{"id", "program", "arg" (or null), "query" ({name: value} more for the address, optional),
//                  "timeout" (ms), "viewport" ({width, height}, optional),
//                  "init" (a script run before the page's own, optional),
//                  "block" (a URL pattern whose requests fail, optional),
//                  "steps": [STEP...]}]}
// A step is an array:
//   ["key", NAME]    waits until the program waits, then presses the key (F1, Up, End, S...)
//   ["text", TEXT]   the same for each character of TEXT ("\n" is Enter)
//   ["ahead", NAME]  presses the key at once, while the program may still be busy (a "time" step after it
//                    measures from this key)
//   ["tap", KEY], ["tap-ahead", KEY]   the same with the on-screen key whose data-key is KEY
//   ["print"]        waits, presses F12 and saves the download as DIR/ID-N.png (or .txt)
//   ["tap-print"]    the same with the on-screen print key
//   ["file", PATH]   the program asks for a file: gives it PATH through the page's file picker
//   ["decline"]      the program asks for a file: answers "No file"
//   ["again"]        after the program ended, starts it again with the page's button
//   ["screenshot", PATH]  waits, then saves a screenshot of the page as PATH
//   ["time"]         waits; records the milliseconds from the last key to the wait
//   ["first-wait"]   waits; records the milliseconds from the navigation to the program's first wait
//   ["sleep", MS]    lets MS milliseconds pass (for benchmarks: a key pressed ahead some time into a picture)
//   ["eval", EXPR]   records the value of the expression EXPR on the page in "values"
//   ["ended"]        waits until the program has ended (or could not start)
//   ["add-file", NAME, PATH]  gives the page the file PATH under NAME, as a drop does
//   ["remove-file", NAME]     removes NAME with its button in the page's list of kept files
//   ["reload"]       reloads the page
//   ["expect", EXPR, WHAT]  waits until the expression EXPR is true on the page (fails at the timeout, saying WHAT)
//   ["focus", SELECTOR]     gives the element the focus, as Tab would
//   ["click", SELECTOR]     clicks the element
//   ["click-screen"]        clicks the middle of the screen
//   ["wheel", [X, Y, DELTA]]  waits, then turns the wheel by DELTA pixels (deltaY) over pixel (X, Y) of the screen
//   ["link"]         waits, takes the page's "Link to this view" and goes to the link
//   ["open-print", N]  waits, opens the Nth print saved so far with the page's "Open a print"
//                    and waits for the page it goes to
//   ["end-key", NAME], ["end-text", TEXT], ["end-decline"]   as above, then waits for the ending
// result: [{"id", "error" (or null), "prints": [{"file", "name", "text"}], "screens": [[25 lines]...],
//           "state", "status", "message", "times": [ms...], "values": [...], "seconds": the run's wall-clock time,
//           "module", "workers": the page's program module and number of row workers,
//           "links": the addresses the link and open-print steps went to}]
// ("text": the text screen when the print was made; "screens": the text screen at each ending.)
import { chromium } from 'playwright-core';
import { accessSync, constants, readFileSync } from 'node:fs';
import { delimiter, join } from 'node:path';

// Playwright's names of the keys the steps name (the rest are typed as they stand).
const KEY_NAMES = {
  Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight',
  Home: 'Home', End: 'End', PgUp: 'PageUp', PgDn: 'PageDown', Del: 'Delete', '\n': 'Enter',
};

// Chromium without the services it would try to reach: this machine has no network
// but the loopback. The last three keep timers running at full rate in pages that
// headless Chromium may count as hidden.
const CHROMIUM_FLAGS = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-default-apps', '--disable-extensions',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows',
];

export function chromiumPath() {
  if (process.env.CPLANE_CHROMIUM) return process.env.CPLANE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const path = join(dir, name);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH; name one in CPLANE_CHROMIUM');
}

export async function launch() {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_FLAGS });
}

// Records every change of the page's state with its time. A change and the next
// one can come in one turn of the page (the program takes a key and waits for the
// next), so the states come from the old values of every change, not only from
// the state the observer sees last.
function watchState() {
  window.cplaneStates = [];
  const log = (state) => {
    const states = window.cplaneStates;
    if (states.length === 0 || states[states.length - 1].state !== state) {
      states.push({ state, at: performance.now() });
    }
  };
  new MutationObserver((records) => {
    const changes = records.filter((r) => r.attributeName === 'data-state' && r.target === document.body);
    changes.forEach((r, i) => {
      if (i > 0) log(r.oldValue);
      else if (r.oldValue !== null) log(r.oldValue);
    });
    if (changes.length) log(document.body.dataset.state);
  }).observe(document,
    { attributes: true, attributeOldValue: true, subtree: true, attributeFilter: ['data-state'] });
}

async function state(page) {
  return page.evaluate(() => document.body.dataset.state);
}

async function logLength(page) {
  return page.evaluate(() => window.cplaneStates.length);
}

// Waits for the state `wanted`; after a key (`mark`: the log's length before it),
// for the state reached after the program took the key: the program runs when it
// takes the keys typed so far, so a wait from before the key does not count. An
// ending while something else is awaited fails at once, and so does an error on
// the page (page.failed, which rejects).
async function waitForState(page, wanted, timeout, mark = null) {
  const seen = await Promise.race([page.failed, page.waitForFunction(([w, m]) => {
    const now = document.body && document.body.dataset.state;
    if (now === 'ended' && w !== 'ended') return 'ended';
    if (now !== w) return false;
    return (m === null || window.cplaneStates.slice(m).some((s) => s.state !== 'waiting')) && now;
  }, [wanted, mark], { timeout, polling: 10 })]);
  if ((await seen.jsonValue()) !== wanted) {
    const status = await page.evaluate(() => document.body.dataset.status);
    throw new Error(`the program ended (status ${status}) where it should be ${wanted}`);
  }
}

async function press(page, name) {
  await page.keyboard.press(KEY_NAMES[name] || name);
}

async function tap(page, key) {
  await page.click(`#keys button[data-key="${key}"]`);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function runOne(context, plan, run) {
  const result = { id: run.id, error: null, prints: [], screens: [], state: null, status: null, message: null,
    times: [], values: [], seconds: 0, module: null, workers: null, links: [] };
  const started = Date.now();
  const timeout = run.timeout || 60000;
  const page = await context.newPage();
  if (run.viewport) await page.setViewportSize(run.viewport);
  const problems = [];
  let fail;
  page.failed = new Promise((_, reject) => { fail = reject; });
  page.failed.catch(() => {});
  const problem = (what) => {
    problems.push(what);
    fail(new Error(what));
  };
  page.on('pageerror', (e) => problem('page error: ' + e.message));
  page.on('crash', () => problem('the page crashed'));
  let keyAt = 0;
  let mark = null;  // the state log's length before the last key pressed at a wait
  // Each key is pressed when the program waits and has taken the key before: a key
  // pressed while it runs could be taken by the polls of a picture being drawn.
  const atWait = async (act) => {
    await waitForState(page, 'waiting', timeout, mark);
    mark = await logLength(page);
    keyAt = await page.evaluate(() => performance.now());
    await act();
  };
  const typeText = async (text) => {
    for (const ch of text) await atWait(() => press(page, ch));
  };
  // The file the page's picker gives (set by a "file" step before the picker opens).
  let chosenFile = null, chosen = false;
  page.on('filechooser', async (chooser) => {
    if (chosenFile === null) return;
    await chooser.setFiles(chosenFile);
    chosen = true;
  });
  // The page asks for the file with its panel (and may have opened the picker
  // itself); done() tells when the answer has been taken.
  const answerFileRequest = async (button, done) => {
    const deadline = Date.now() + timeout;
    while (!(await done())) {
      if (Date.now() > deadline) throw new Error('the page never took the answer to its file request');
      if (await page.isVisible('#file-request')) {
        await sleep(200);
        // The panel may close in the meantime (the page's own picker answered).
        if (!(await done()) && await page.isVisible('#file-request')) {
          await page.click(button, { timeout: 1000 }).catch(() => {});
        }
      }
      await sleep(20);
    }
  };
  const movedOn = async () => (await page.isHidden('#file-request'))
    && page.evaluate((m) => document.body.dataset.state === 'waiting'
      && window.cplaneStates.slice(m).some((s) => s.state !== 'waiting'), mark);
  try {
    await page.addInitScript(watchState);
    if (run.init) await page.addInitScript({ content: run.init });
    if (run.block) await page.route(run.block, (route) => route.abort());
    const query = new URLSearchParams({ program: run.program });
    if (run.arg !== null && run.arg !== undefined) query.set('arg', run.arg);
    for (const [key, value] of Object.entries(run.query || {})) query.set(key, value);
    await page.goto(plan.url + '?' + query);
    for (const [step, what] of run.steps) {
      const kind = step.replace(/^end-/, '');
      if (kind === 'key') {
        await atWait(() => press(page, what));
      } else if (kind === 'text') {
        await typeText(what);
      } else if (kind === 'ahead') {
        keyAt = await page.evaluate(() => performance.now());
        await press(page, what);
      } else if (kind === 'tap') {
        await atWait(() => tap(page, what));
      } else if (kind === 'tap-ahead') {
        keyAt = await page.evaluate(() => performance.now());
        await tap(page, what);
      } else if (kind === 'print' || kind === 'tap-print') {
        const printKey = kind === 'print' ? () => press(page, 'F12') : () => tap(page, 'F12');
        let download;
        await atWait(async () => {
          [download] = await Promise.all([page.waitForEvent('download', { timeout }), printKey()]);
        });
        const name = download.suggestedFilename();
        const file = join(plan.out, `${run.id}-${result.prints.length + 1}${name.slice(name.lastIndexOf('.'))}`);
        await download.saveAs(file);
        result.prints.push({ file, name, text: await page.evaluate(() => window.cplaneText()) });
      } else if (kind === 'file') {
        chosenFile = what;
        chosen = false;
        await answerFileRequest('#file-choose', async () => chosen && (await movedOn()));
        chosenFile = null;
      } else if (kind === 'decline') {
        await answerFileRequest('#file-cancel', movedOn);
      } else if (kind === 'again') {
        await waitForState(page, 'ended', timeout, mark);
        mark = await logLength(page);
        await page.click('#again');
      } else if (kind === 'first-wait') {
        await waitForState(page, 'waiting', timeout, null);
        result.times.push(await page.evaluate(() => window.cplaneStates.find((s) => s.state === 'waiting').at));
      } else if (kind === 'sleep') {
        await sleep(what);
      } else if (kind === 'eval') {
        result.values.push(await page.evaluate(what));
      } else if (kind === 'expect') {
        await Promise.race([page.failed, page.waitForFunction(what, null, { timeout, polling: 20 })]).catch((e) => {
          throw new Error(`${run.steps.find((s) => s[0] === step && s[1] === what)[2]}: ${e.message.split('\n')[0]}`);
        });
      } else if (kind === 'focus') {
        await page.focus(what);
      } else if (kind === 'click') {
        await page.click(what);
      } else if (kind === 'click-screen') {
        await page.click('#screen');
      } else if (kind === 'wheel') {
        const [x, y, delta] = what;
        await atWait(async () => {
          const box = await page.locator('#screen').boundingBox();
          const [width, height] = await page.evaluate(() => [document.getElementById('screen').width,
            document.getElementById('screen').height]);
          // The browser gives the event whole client pixels: one that the page maps to the pixel.
          const along = (edge, length, pixels, target) => {
            const near = Math.round(edge + (target + 0.5) * length / pixels);
            return [near, near - 1, near + 1].find((p) => Math.floor((p - edge) * pixels / length) === target);
          };
          await page.mouse.move(along(box.x, box.width, width, x), along(box.y, box.height, height, y));
          await page.mouse.wheel(0, delta);
        });
      } else if (kind === 'add-file') {
        await page.waitForFunction(() => typeof window.cplaneAddFile === 'function', null, { timeout });
        await page.evaluate(([name, bytes]) => window.cplaneAddFile(name, bytes),
          [what, Array.from(readFileSync(run.steps.find((s) => s[0] === step && s[1] === what)[2]))]);
      } else if (kind === 'remove-file') {
        await page.click(`#kept-files button[data-file="${what}"]`, { timeout });
      } else if (kind === 'reload') {
        await page.reload();
        mark = null;
      } else if (kind === 'link') {
        await waitForState(page, 'waiting', timeout, mark);
        await page.click('#link');
        await page.waitForSelector('#view-link-address[href]', { timeout });
        const link = await page.getAttribute('#view-link-address', 'href');
        result.links.push(link);
        await page.goto(link);
        mark = null;
      } else if (kind === 'open-print') {
        await waitForState(page, 'waiting', timeout, mark);
        chosenFile = result.prints[what - 1].file;
        chosen = false;
        await Promise.all([page.waitForNavigation({ timeout }), page.click('#open-print')]);
        chosenFile = null;
        result.links.push(page.url());
        mark = null;
      } else if (kind === 'ended') {
        await waitForState(page, 'ended', timeout, mark);
      } else if (kind === 'screenshot') {
        await waitForState(page, 'waiting', timeout, mark);
        await page.screenshot({ path: what });
      } else if (kind === 'time') {
        // The wait the program reached after it took the last key.
        await waitForState(page, 'waiting', timeout, mark);
        const after = await page.evaluate((m) => window.cplaneStates.slice(m), mark);
        const ran = after.findIndex((s) => s.state !== 'waiting');
        result.times.push(after.slice(ran).find((s) => s.state === 'waiting').at - keyAt);
      } else {
        throw new Error('unknown step ' + step);
      }
      if (step.startsWith('end-')) {
        await waitForState(page, 'ended', timeout, mark);
        result.screens.push(await page.evaluate(() => window.cplaneText()));
      }
    }
    result.state = await state(page);
    result.status = await page.evaluate(() => document.body.dataset.status ?? null);
    result.message = await page.textContent('#message');
    result.module = await page.evaluate(() => document.body.dataset.module ?? null);
    result.workers = await page.evaluate(() => document.body.dataset.workers ?? null);
  } catch (e) {
    result.error = String(e && e.message ? e.message : e).split('\n')[0];
    try {
      result.state = await state(page);
    } catch {
      // the page is gone
    }
  } finally {
    if (problems.length) result.error = [...new Set([...problems, result.error].filter(Boolean))].join('; ');
    await page.close();
    result.seconds = (Date.now() - started) / 1000;
  }
  return result;
}

export async function runPlan(plan) {
  const browser = await launch();
  try {
    const queue = plan.runs.slice();
    const results = [];
    // Each run in a context of its own: what the page keeps in the browser's
    // storage across reloads stays within the run.
    const worker = async () => {
      for (let run = queue.shift(); run; run = queue.shift()) {
        const context = await browser.newContext({ acceptDownloads: true });
        try {
          results.push(await runOne(context, plan, run));
        } finally {
          await context.close();
        }
      }
    };
    await Promise.all(Array.from({ length: Math.max(1, plan.parallel || 1) }, worker));
    const order = new Map(plan.runs.map((r, i) => [r.id, i]));
    return results.sort((a, b) => order.get(a.id) - order.get(b.id));
  } finally {
    await browser.close();
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const plan = JSON.parse(readFileSync(0, 'utf8'));
  runPlan(plan).then(
    (results) => process.stdout.write(JSON.stringify(results) + '\n'),
    (e) => {
      process.stderr.write(`page driver: ${e.stack || e}\n`);
      process.exit(1);
    });
}
