// The web tests' and benchmarks' common parts: the page's folder served
// over http on a port the system picks, and a headless Chromium driven by
// puppeteer-core with a profile of its own.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

// Serves `folder` with python3 -m http.server on 127.0.0.1 and a free port
// (port 0: the system picks, the server says which). Resolves to
// {url, close}.
function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder],
                         {stdio: ['ignore', 'pipe', 'pipe']});
    let said = '';
    const onData = (chunk) => {
      said += chunk;
      const m = /port (\d+)/.exec(said);
      if (m && Number(m[1]) > 0) {
        server.stdout.off('data', onData);
        resolve({url: `http://127.0.0.1:${m[1]}/`, close: () => server.kill()});
      }
    };
    server.stdout.on('data', onData);
    server.stderr.on('data', () => {});  // the request log
    server.on('exit', (code) => reject(new Error(`the web server ended (${code}): ${said}`)));
    server.on('error', reject);
  });
}

// Headless Chromium with a fresh profile; `--no-sandbox` only as root, where
// Chromium's sandbox cannot start. With PIGMENTO_FIREFOX set (its path),
// headless Firefox instead, driven over WebDriver BiDi.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pigmento-browser-'));
  let browser;
  if (process.env.PIGMENTO_FIREFOX) {
    browser = await puppeteer.launch({browser: 'firefox', executablePath: process.env.PIGMENTO_FIREFOX, headless: true,
                                      userDataDir: profile});
  } else {
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                  `--user-data-dir=${profile}`];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({executablePath: process.env.PIGMENTO_CHROMIUM || '/usr/bin/chromium',
                                      headless: true, args, userDataDir: profile});
  }
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, profile, close};
}

// The site folder: the web build's, given by the test's command line.
function siteFolder() {
  const folder = process.env.PIGMENTO_SITE;
  if (!folder || !fs.existsSync(path.join(folder, 'index.html')))
    throw new Error(`PIGMENTO_SITE (${folder}) is not the web build's site folder`);
  return folder;
}

// Waits until `predicate` (a function of `args`, or an expression) holds in
// the page, polling at each animation frame; `what` names the wait in the
// error. A predicate that throws counts as not holding, and the last thing
// it threw is reported: puppeteer's polling at animation frames stops for
// good at the first exception.
async function waitForState(page, predicate, what, timeoutMs = 30000, ...args) {
  const body = typeof predicate === 'string' ? `return (${predicate});` : `return (${predicate})(...args);`;
  const guarded = `(() => {
    const args = ${JSON.stringify(args)};
    try { ${body} } catch (e) { window.pigmentoWaitError = String(e && e.stack || e); return false; }
  })()`;
  try {
    await page.waitForFunction(guarded, {timeout: timeoutMs, polling: 'raf'});
  } catch (e) {
    const [state, thrown] = await page.evaluate(() => [Module.pigmento && Module.pigmento.state && Module.pigmento.state(),
                                                         window.pigmentoWaitError]);
    throw new Error(`waiting for ${what}: ${e.message}\nthe predicate last threw: ${thrown}\n` +
                    `state: ${JSON.stringify(state && {...state, screen: undefined})}`);
  }
}

module.exports = {serve, launch, siteFolder, waitForState};

// The options of a test that Firefox cannot run through puppeteer
// (`why`): skipped there, with the reason said.
function chromiumOnly(why) { return process.env.PIGMENTO_FIREFOX ? {skip: `not in Firefox: ${why}`} : {}; }
module.exports.chromiumOnly = chromiumOnly;

// The page's PC state (Module.pigmento.state()).
function state(page) {
  return page.evaluate(() => Module.pigmento.state());
}

// Opens the page: `stepped` runs it on the stepped clock (see
// src/host/web/web_host.h), `machine` (an object) is put in the page's
// storage first as the kept PC, `storage` ({key: text}) beside it;
// `before` (a function of `beforeArg`) runs in every document of the page
// ahead of its own scripts, to give it a hostile browser.
// Each page has a browser context of its own: its own storage, so that no
// test finds what another left.
async function openPage(browser, url, {stepped = false, machine = null, storage = {}, before = null, beforeArg = null,
                                       viewport = {width: 1400, height: 1100}, address = ''} = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const closePage = page.close.bind(page);
  // Closing as a user would (runBeforeUnload) may be refused by the page:
  // the context stays until a plain close.
  page.close = async (options) => {
    await closePage(options);
    if (!(options && options.runBeforeUnload)) await context.close();
  };
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.problems = problems;
  await page.setViewport(viewport);
  const seeds = {...storage};
  if (machine !== null) seeds['pigmento.machine'] = JSON.stringify(machine);
  if (Object.keys(seeds).length > 0) {
    await page.evaluateOnNewDocument((seeds) => {
      if (!sessionStorage.getItem('pigmento.test.seeded')) {
        for (const [key, text] of Object.entries(seeds)) localStorage.setItem(key, text);
        sessionStorage.setItem('pigmento.test.seeded', '1');
      }
    }, seeds);
  }
  if (before !== null) await page.evaluateOnNewDocument(before, beforeArg);
  await page.goto(url + (stepped ? '?clock=stepped' : '') + address);
  await waitForState(page, () => Module.pigmento.state && Module.pigmento.state().running, 'the first run');
  return page;
}

// One keystroke by the headless script's name, typed on the page's
// keyboard (the canvas has the focus).
const PUPPETEER_KEYS = {
  Enter: 'Enter', Esc: 'Escape', Tab: 'Tab', Backspace: 'Backspace', Space: 'Space', Up: 'ArrowUp',
  Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight', Home: 'Home', End: 'End', PgUp: 'PageUp',
  PgDn: 'PageDown', Ins: 'Insert', Del: 'Delete',
};
async function pressKey(page, name) {
  const modified = /^(Alt|Ctrl|Shift)-(.+)$/.exec(name);
  if (modified) {
    const modifier = {Alt: 'Alt', Ctrl: 'Control', Shift: 'Shift'}[modified[1]];
    const key = /^[A-Z]$/.test(modified[2]) ? 'Key' + modified[2] : PUPPETEER_KEYS[modified[2]] || modified[2];
    await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    await page.keyboard.up(modifier);
    return;
  }
  await page.keyboard.press(PUPPETEER_KEYS[name] || name);
}

// The headless script's events (key NAME, text STRING, wait MS) as
// [{key}, {wait}] steps; `text` gives a key a character.
function scriptSteps(script) {
  const steps = [];
  for (const raw of script.split('\n')) {
    const line = raw.trim();
    if (line === '' || line.startsWith('#')) continue;
    const [word, ...rest] = line.split(' ');
    const arg = rest.join(' ');
    if (word === 'key') steps.push({key: arg});
    else if (word === 'text') for (const ch of arg) steps.push({key: ch === ' ' ? 'Space' : ch});
    else if (word === 'wait') steps.push({wait: Number(arg)});
    else throw new Error(`the page's script runner takes no "${word}"`);
  }
  return steps;
}

// Plays a script's keys on a page running on the stepped clock: each key
// is typed on the page's keyboard with the gate opened where the headless
// host's script feeder would make it due (the last key's instant plus the
// waits between), and the run is left asleep where the headless run ends:
// at the first keyboard check past the last wait.
async function playStepped(page, script) {
  let last = 0, pending = 0;
  let taken = (await state(page)).keys_taken;
  for (const step of scriptSteps(script)) {
    if (step.wait !== undefined) {
      pending += step.wait * 1000;
      continue;
    }
    await page.evaluate((us) => Module.pigmento.openGate(us), last + pending);
    await pressKey(page, step.key);
    await waitForState(page, (n) => Module.pigmento.state().keys_taken > n, `key ${step.key} to be taken`, 30000, taken);
    taken += 1;
    last = (await state(page)).last_key_us;
    pending = 0;
  }
  const end = last + pending;
  await page.evaluate((us) => Module.pigmento.openGate(us), end);
  await waitForState(page, (us) => { const s = Module.pigmento.state(); return s.blocked && s.now_us >= us; },
                     'the run to reach the end of the script', 30000, end);
  return state(page);
}

// The canvas's pixels (RGBA) once the last picture the program gave has
// been drawn.
async function canvasPixels(page) {
  return page.evaluate(async () => {
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const canvas = document.getElementById('screen');
    const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    return {width: image.width, height: image.height, rgba: Array.from(image.data)};
  });
}

module.exports.state = state;
module.exports.openPage = openPage;
module.exports.pressKey = pressKey;
module.exports.scriptSteps = scriptSteps;
module.exports.playStepped = playStepped;
module.exports.canvasPixels = canvasPixels;

// Past the title page and the intro to the colour chart (a key ends the
// intro and stays as the chart's first command: Home keeps the selection).
async function toChart(page) {
  await page.focus('#screen');
  await waitForState(page, () => Module.pigmento.state().now_us > 100000, 'the title page');
  await pressKey(page, 'Home');
  await waitForState(page, () => (Module.pigmento.state().screen || []).join('\n').includes('Palette val'), 'the chart');
}

// The chart cell (foreground, background) whose frame carries the blink
// bit, from rows of attributes in hex (the report's or the page's state).
function selectedCell(attributes) {
  const found = [];
  for (let b = 0; b < 8; ++b)
    for (let f = 0; f < 16; ++f) {
      const column = 4 * f + 1, row = 3 * b + 1;  // 1-based, as the headless tests count
      const attribute = parseInt(attributes[row - 1].substr((column - 1) * 2, 2), 16);
      if (attribute & 0x80) found.push([f, b]);
    }
  return found.length === 1 ? found[0] : null;
}

// The page's point at the middle of text cell (column, row), 1-based.
async function cellPoint(page, column, row) {
  return page.evaluate((column, row) => {
    const canvas = document.getElementById('screen');
    const r = canvas.getBoundingClientRect();
    const scale = r.width / canvas.width;
    const height = 400 / Module.pigmento.state().rows;
    return {x: r.left + (16 + (column - 1) * 8 + 4) * scale, y: r.top + (16 + (row - 1) * height + height / 2) * scale};
  }, column, row);
}

// Waits for the current run to end; resolves to its summary.
async function runEnd(page, what) {
  await page.waitForFunction(() => !Module.pigmento.running && Module.pigmento.lastRun !== null,
                             {timeout: 30000, polling: 100}).catch((e) => { throw new Error(`${what}: ${e.message}`); });
  return page.evaluate(() => Module.pigmento.lastRun);
}

module.exports.toChart = toChart;
module.exports.selectedCell = selectedCell;
module.exports.cellPoint = cellPoint;
module.exports.runEnd = runEnd;

// Waits until the chart shows `want`: any of {selected: [f, b], palette,
// border, blink}, as selectedCell and the page's state read them.
async function waitForChart(page, want, what) {
  const predicate = `(() => {
    const selectedCell = ${selectedCell.toString()};
    const want = ${JSON.stringify(want)};
    const s = Module.pigmento.state();
    if (!s.running) return false;
    if (want.selected !== undefined && JSON.stringify(selectedCell(s.attributes)) !== JSON.stringify(want.selected)) return false;
    for (const key of ['palette', 'border', 'blink'])
      if (want[key] !== undefined && JSON.stringify(s[key]) !== JSON.stringify(want[key])) return false;
    return true;
  })()`;
  await waitForState(page, predicate, what);
}
module.exports.waitForChart = waitForChart;

// The site served and Chromium launched for the tests of one file, both
// closed after them: `site.url` and `site.browser` once the tests run.
function siteForTests() {
  const test = require('node:test');
  const site = {};
  let server, chromium;
  test.before(async () => {
    server = await serve(siteFolder());
    chromium = await launch();
    site.url = server.url;
    site.browser = chromium.browser;
  });
  test.after(async () => {
    await chromium.close();
    server.close();
  });
  return site;
}
module.exports.siteForTests = siteForTests;

// Downloads of `page` go to a folder of their own; `download(selector)`
// clicks a link and resolves to the downloaded file's bytes once Chromium
// says the download completed; `selector` may also be a function that
// starts the download (choosing a menu's option).
async function downloads(page) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pigmento-downloads-'));
  const cdp = await page.browser().target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
                 {behavior: 'allow', downloadPath: folder, browserContextId: page.browserContext().id, eventsEnabled: true});
  const download = async (selector) => {
    const names = new Map();
    const done = new Promise((resolve, reject) => {
      cdp.on('Browser.downloadWillBegin', (e) => names.set(e.guid, e.suggestedFilename));
      cdp.on('Browser.downloadProgress', (e) => {
        if (e.state === 'completed') resolve(names.get(e.guid));
        if (e.state === 'canceled') reject(new Error(`the download of ${names.get(e.guid)} was cancelled`));
      });
    });
    if (typeof selector === 'function') await selector();
    else await page.click(selector);
    const name = await done;
    cdp.removeAllListeners('Browser.downloadWillBegin');
    cdp.removeAllListeners('Browser.downloadProgress');
    return {name, bytes: fs.readFileSync(path.join(folder, name))};
  };
  const close = async () => {
    await cdp.detach();
    fs.rmSync(folder, {recursive: true, force: true});
  };
  return {download, close};
}
module.exports.downloads = downloads;
