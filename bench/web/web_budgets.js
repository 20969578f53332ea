// The web page's budgets, measured in headless Chromium on this machine:
// - pigmento.wasm + pigmento.js at most 1.5 MB (1,500,000 bytes), and the
//   gzip -9 figure;
// - navigation to the first frame of the title page at most 1 s
//   (performance.now() when the first picture showing it was put on the
//   canvas; a fresh browser and profile each time, the median and the
//   worst of 5);
// - a key press in the chart (puppeteer's press: down and up, each
//   dispatched and handled by the page) returns within 15 ms, the median
//   of 20, and the picture it changes is on the canvas soon after (the
//   program reads keys between its own 66 ms wait passes);
// - the chart idling: the page's main thread busy at most 1 % of 10 s
//   (Chromium's TaskDuration metric over the span), with the canvas
//   updates and the program's wake-ups a second beside it (the side
//   panel's bands roll every 33 ms, so the chart changes 30 times a
//   second even while it waits for a key).
// Prints the figures and exits 1 when one is over its budget.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {serve, launch, siteFolder, openPage, pressKey, waitForState, toChart} =
    require(path.join(__dirname, '../../tests/host/web/browser/browser.js'));

const MAX_BYTES = 1500000, MAX_FIRST_FRAME_MS = 1000, MAX_IDLE_BUSY = 0.01, MAX_KEY_PRESS_MS = 15;

function sizes(site) {
  let raw = 0, gzip = 0;
  const parts = {};
  for (const name of ['pigmento.wasm', 'pigmento.js']) {
    const bytes = fs.readFileSync(path.join(site, name));
    parts[name] = bytes.length;
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, {level: 9}).length;
  }
  return {raw, gzip, parts};
}

async function firstFrame(url) {
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const chromium = await launch();
    const page = await chromium.browser.newPage();
    await page.setViewport({width: 1400, height: 1100});
    await page.goto(url);
    await page.waitForFunction(() => Module.pigmento && Module.pigmento.drawLog, {timeout: 30000});
    // The title page stands in text memory beyond the screen: its first
    // frame is the first picture whose display starts past line 0.
    await page.waitForFunction(() => Module.pigmento.drawLog.some((d) => d.scan_line > 0), {timeout: 30000});
    const first = await page.evaluate(() => Module.pigmento.drawLog.find((d) => d.scan_line > 0));
    times.push(first.ms);
    await chromium.close();
  }
  times.sort((a, b) => a - b);
  return {median: times[2], worst: times[4], all: times};
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

// 20 presses of Left and Right in the chart, 150 ms apart: how long each
// press takes to return, and how long until the selection it moves is on
// the canvas (the page's draw count passes the one at the state change).
async function keyPresses(url) {
  const chromium = await launch();
  const page = await openPage(chromium.browser, url);
  await toChart(page);
  await new Promise((r) => setTimeout(r, 1000));
  const press = [], shown = [];
  for (let i = 0; i < 20; ++i) {
    const before = await page.evaluate(() => JSON.stringify(Module.pigmento.state().attributes));
    await page.evaluate(() => { window.benchKeyAt = performance.now(); });
    const t0 = process.hrtime.bigint();
    await page.keyboard.press(i % 2 ? 'ArrowLeft' : 'ArrowRight');
    press.push(Number(process.hrtime.bigint() - t0) / 1e6);
    await waitForState(page, (b) => JSON.stringify(Module.pigmento.state().attributes) !== b, 'the key\'s effect', 30000, before);
    const drawn = await page.evaluate(() => Module.pigmento.draws);
    await waitForState(page, (n) => Module.pigmento.draws > n, 'the next picture', 30000, drawn);
    shown.push(await page.evaluate(() => performance.now() - window.benchKeyAt));
    await new Promise((r) => setTimeout(r, 150));
  }
  await chromium.close();
  return {press: median(press), worst: Math.max(...press), shown: median(shown)};
}

async function idleBusy(url) {
  const chromium = await launch();
  const page = await openPage(chromium.browser, url);
  await waitForState(page, () => Module.pigmento.state().now_us > 300000, 'the intro');
  await page.focus('#screen');
  await pressKey(page, 'Home');  // the intro ends, the chart waits
  await waitForState(page, () => Module.pigmento.state().screen.join('').includes('Palette val'), 'the chart');
  await new Promise((r) => setTimeout(r, 2000));
  const metric = async () => {
    const m = await page.metrics();
    const counts = await page.evaluate(() => [Module.pigmento.draws, Module.pigmento.sleeps]);
    return {task: m.TaskDuration, script: m.ScriptDuration, at: m.Timestamp, draws: counts[0], sleeps: counts[1]};
  };
  const before = await metric();
  await new Promise((r) => setTimeout(r, 10000));
  const after = await metric();
  await chromium.close();
  const span = after.at - before.at;
  return {busy: (after.task - before.task) / span, script: (after.script - before.script) / span, span,
          draws: (after.draws - before.draws) / span, sleeps: (after.sleeps - before.sleeps) / span};
}

(async () => {
  const site = siteFolder();
  const size = sizes(site);
  console.log(`size: pigmento.wasm ${size.parts['pigmento.wasm']} + pigmento.js ${size.parts['pigmento.js']} = ` +
              `${size.raw} bytes (budget ${MAX_BYTES}); gzip -9: ${size.gzip} bytes`);
  const server = await serve(site);
  const first = await firstFrame(server.url);
  console.log(`navigation to the first title frame: median ${first.median.toFixed(0)} ms, worst ` +
              `${first.worst.toFixed(0)} ms (budget ${MAX_FIRST_FRAME_MS}); all: ${first.all.map((t) => t.toFixed(0)).join(', ')}`);
  const keys = await keyPresses(server.url);
  console.log(`key press in the chart: median ${keys.press.toFixed(1)} ms, worst ${keys.worst.toFixed(1)} ms ` +
              `(budget ${MAX_KEY_PRESS_MS}); on the canvas after ${keys.shown.toFixed(0)} ms (median)`);
  const idle = await idleBusy(server.url);
  console.log(`chart idling: main thread busy ${(idle.busy * 100).toFixed(2)} % of ${idle.span.toFixed(1)} s ` +
              `(script ${(idle.script * 100).toFixed(2)} %; budget ${MAX_IDLE_BUSY * 100} %); ` +
              `${idle.draws.toFixed(1)} canvas updates and ${idle.sleeps.toFixed(1)} wake-ups a second`);
  server.close();
  const over = size.raw > MAX_BYTES || first.worst > MAX_FIRST_FRAME_MS || idle.busy > MAX_IDLE_BUSY ||
               keys.press > MAX_KEY_PRESS_MS;
  if (over) console.log('over budget');
  process.exit(over ? 1 : 0);
})().catch((e) => {
  console.error(e);
  process.exit(2);
});
