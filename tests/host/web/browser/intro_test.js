// The intro's pace on the browser's clock: its slide moves the display
// start one scan line a frame, so 70 lines a second of real time, 70 +- 3
// measured over 2 s. The lines are counted against the browser's clock less the time the
// page's pacer gave up (it sets the clocks level when the page fell far
// behind, as on a loaded machine; see web_host.h), and the program's
// virtual clock must follow the browser's over the span.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {siteForTests, openPage, waitForState} = require('./browser.js');

const site = siteForTests();

test('the intro scrolls at 70 +- 3 lines a second over 2 s of the browser clock', async () => {
  const page = await openPage(site.browser, site.url);
  await waitForState(page, () => Module.pigmento.state().scan_line > 0, 'the intro to start');
  // Both samples are taken in the page while the program sleeps, ahead of
  // the browser's clock by at most the frame it waits for.
  const m = await page.evaluate(async () => {
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    const sample = () => {
      const s = Module.pigmento.state();
      return {real_ms: performance.now(), virtual_ms: s.now_us / 1000, given_up_ms: s.given_up_us / 1000, line: s.scan_line};
    };
    await frame();
    const first = sample();
    while (performance.now() - first.real_ms < 2000) await frame();
    return {first, last: sample()};
  });
  // The slide brings the display start down to the top of text memory.
  const lines = m.first.line - m.last.line;
  assert.ok(m.last.line > 0, `the slide still under way at the end of the span (line ${m.last.line})`);
  const real = m.last.real_ms - m.first.real_ms, givenUp = m.last.given_up_ms - m.first.given_up_ms;
  const virtual = m.last.virtual_ms - m.first.virtual_ms;
  const rate = lines / ((real - givenUp) / 1000);
  const detail = `${lines} lines in ${real.toFixed(1)} ms of the browser clock (${givenUp.toFixed(1)} given up), ` +
                 `${virtual.toFixed(1)} ms of the program's: ${rate.toFixed(2)} lines/s`;
  console.log(detail);
  assert.ok(Math.abs(rate - 70) <= 3, detail);
  // Two frames' worth: each sample may find the program a frame ahead.
  assert.ok(Math.abs(virtual - (real - givenUp)) <= 2 * 1000 / 70, `the program's clock follows the browser's: ${detail}`);
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});
