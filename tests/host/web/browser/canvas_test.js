// The page's canvas against the headless host's screenshot: the same
// machine and the same keys, typed on the page's keyboard at the virtual
// instants the headless script gives them (the stepped clock), must give
// the same picture, pixel for pixel.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const {siteForTests, openPage, playStepped, canvasPixels} = require('./browser.js');
const {runHeadless} = require('./headless.js');

// Frames a blinking character stays shown, then hidden (the PNG shows it).
const BLINK_HALF = 16;
const FRAME_MS = 1000 / 70;

// The script, with a last wait added where it would end in the blink's
// hidden phase, so that it ends half a phase into the shown one; and the
// headless run of it. The run ends at the first keyboard check past the
// wait, a few frames on at most.
function headlessInShownPhase(machine, script) {
  let run = runHeadless({machine, script});
  if (Math.floor(run.report.frames / BLINK_HALF) % 2 === 1) {
    const frames = 2 * BLINK_HALF - run.report.frames % (2 * BLINK_HALF) + BLINK_HALF / 2;
    script += `wait ${Math.ceil(frames * FRAME_MS)}\n`;
    run.remove();
    run = runHeadless({machine, script});
  }
  assert.strictEqual(Math.floor(run.report.frames / BLINK_HALF) % 2, 0, 'the headless run ends in the shown phase');
  return {run, script};
}

function firstDifference(a, b) {
  for (let i = 0; i < a.rgba.length; i += 4) {
    if (a.rgba[i] !== b.rgba[i] || a.rgba[i + 1] !== b.rgba[i + 1] || a.rgba[i + 2] !== b.rgba[i + 2]) {
      const p = i / 4;
      return `pixel (${p % a.width}, ${Math.floor(p / a.width)}): page ${a.rgba.slice(i, i + 3)} headless ${b.rgba.slice(i, i + 3)}`;
    }
  }
  return null;
}

const kCases = [
  {name: 'the chart with the mouse pointer', machine: {time: '08:00:00.00'},
   script: 'wait 6000\nkey Home\nwait 200\nkey End\nkey Down\nwait 500\n'},
  {name: 'the intro under way', machine: {mouse: false, time: '10:20:30.00'}, script: 'wait 1500\n'},
  {name: 'the chart after moves and a palette entry',
   machine: {mouse: false, time: '10:20:30.00'},
   script: 'wait 6000\nkey Home\nwait 200\nkey Right\nkey Down\nkey Alt-P\nkey W\nkey Ctrl-E\ntext 12\nkey Enter\nwait 300\n'},
  {name: 'a 50-row PC with a border, blink off',
   machine: {mouse: false, rows: 50, border: 4, blink: false, palette_loading: false, time: '23:59:58.00'},
   script: 'wait 6000\nkey Home\nwait 200\nkey PgUp\nkey PgUp\nkey End\nwait 100\n'},
];

const site = siteForTests();

for (const c of kCases) {
  test(`canvas equals the headless screenshot: ${c.name}`, async () => {
    const {run, script} = headlessInShownPhase(c.machine, c.script);
    const page = await openPage(site.browser, site.url, {stepped: true, machine: c.machine});
    const end = await playStepped(page, script);
    const pixels = await canvasPixels(page);
    assert.deepStrictEqual(page.problems, []);
    assert.strictEqual(Math.floor(end.now_us / 1000), run.report.time_ms, 'the same virtual end');
    assert.strictEqual(end.frames, run.report.frames, 'the same frames');
    assert.deepStrictEqual([pixels.width, pixels.height], [run.png.width, run.png.height]);
    const difference = firstDifference(pixels, run.png);
    if (difference !== null && process.env.PIGMENTO_WEB_ARTIFACTS) {
      fs.writeFileSync(path.join(process.env.PIGMENTO_WEB_ARTIFACTS, `canvas-${c.name.replace(/\W+/g, '-')}.json`),
                       JSON.stringify({script, screen: end.screen}));
    }
    assert.strictEqual(difference, null);
    await page.close();
    run.remove();
  });
}
