// The page on every window and on a touch screen: the whole canvas in the
// viewport at the largest size that fits, taps and long presses clicking
// by cell as the mouse does in the headless host, and the on-screen key
// row reaching the chart.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {siteForTests, chromiumOnly, openPage, toChart, waitForState, waitForChart, selectedCell, cellPoint, state} =
    require('./browser.js');
const {runHeadless} = require('./headless.js');

const AFTER_INTRO = 'wait 6000\nkey Home\nwait 200\n';
const PHONE = {width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

const site = siteForTests();
const TOUCH = chromiumOnly('puppeteer emulates no touch screen over WebDriver BiDi');

// The canvas's box, the window's, and the layout's choice of scale.
async function fitted(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const r = canvas.getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height,
            innerWidth, innerHeight, ratio: devicePixelRatio, picture: [canvas.width, canvas.height],
            rendering: canvas.style.imageRendering, layout: Module.pigmento.layout,
            pageWidth: document.documentElement.scrollWidth};
  });
}

// Windows from a small phone to 4K, both ways round; `whole`: the scale
// must be whole device pixels (it loses little there); `atLeast`: device
// pixels a PC pixel the fit must reach (a 1.9x window is not shown at 1x).
const kWindows = [
  {name: 'phone, upright', viewport: PHONE, atLeast: 1.4},
  {name: 'phone, on its side', viewport: {...PHONE, width: 640, height: 360}, atLeast: 0.9},
  {name: 'small phone', viewport: {width: 320, height: 568, deviceScaleFactor: 2, isMobile: true, hasTouch: true}, atLeast: 0.85},
  {name: 'tablet', viewport: {width: 768, height: 1024, deviceScaleFactor: 2, isMobile: true, hasTouch: true}, atLeast: 2},
  {name: 'a window of 1.9 steps', viewport: {width: 1300, height: 1050, deviceScaleFactor: 1}, atLeast: 1.5},
  {name: 'desktop, high-DPI', viewport: {width: 1440, height: 900, deviceScaleFactor: 2}, atLeast: 3.5},
  {name: 'a window of 2.1 steps', viewport: {width: 1435, height: 1100, deviceScaleFactor: 1}, atLeast: 2, whole: true},
  {name: '4K', viewport: {width: 3840, height: 2160, deviceScaleFactor: 1}, atLeast: 4},
  {name: '4K upright', viewport: {width: 2160, height: 3840, deviceScaleFactor: 1}, atLeast: 2.5},
];

test('the whole canvas fits every window at the largest size, crisp', async () => {
  for (const w of kWindows) {
    const page = await openPage(site.browser, site.url, {viewport: w.viewport});
    await waitForState(page, () => Module.pigmento.firstDrawMs !== null, 'the first picture');
    const f = await fitted(page);
    const where = `${w.name}: ${JSON.stringify(f)}`;
    assert.ok(f.left >= 0 && f.top >= 0 && f.right <= f.innerWidth && f.bottom <= f.innerHeight, `inside the window, ${where}`);
    // Nothing on the page is wider than the window: a phone would widen
    // its layout to the widest box and show the canvas smaller.
    assert.ok(f.innerWidth === w.viewport.width && f.pageWidth <= w.viewport.width, `no wider than the window, ${where}`);
    const device = f.width * f.ratio / f.picture[0];
    assert.ok(Math.abs(device - f.layout.devicePixels) < 0.01, `the scale the layout chose, ${where}`);
    assert.ok(device >= w.atLeast, `large enough, ${where}`);
    assert.ok(Math.abs(f.height / f.width - f.picture[1] / f.picture[0]) < 0.01, `square PC pixels, ${where}`);
    if (w.whole) assert.ok(f.layout.wholeSteps && Number.isInteger(device), `whole device pixels, ${where}`);
    const onGrid = (v) => Math.abs(v * f.ratio - Math.round(v * f.ratio)) < 0.01;
    assert.ok(onGrid(f.left) && onGrid(f.top), `on the device pixels' grid, ${where}`);
    assert.strictEqual(f.rendering, device >= 1 ? 'pixelated' : 'auto', where);
    assert.deepStrictEqual(page.problems, []);
    await page.close();
  }
});

test('on a phone: taps click cells, a long press clicks the right button, as in the headless host', TOUCH, async () => {
  const page = await openPage(site.browser, site.url, {viewport: PHONE});
  await toChart(page);
  assert.strictEqual(await page.$eval('#key-row', (row) => row.hidden), false, 'the key row shows on a touch screen');
  // Taps on chart cells select them as left clicks do.
  for (const [column, row] of [[21, 10], [61, 22]]) {
    const headless = runHeadless({script: AFTER_INTRO + `click left ${column} ${row}\nwait 300\n`});
    const want = selectedCell(headless.report.attributes);
    headless.remove();
    const at = await cellPoint(page, column, row);
    await page.touchscreen.tap(at.x, at.y);
    await waitForChart(page, {selected: want}, `the cell tapped at ${column}, ${row}`);
  }
  // The border's zone: the left button steps the border down, the right
  // one up.
  const border = (await state(page)).border;
  const zone = await cellPoint(page, 70, 26);
  await page.touchscreen.tap(zone.x, zone.y);
  await waitForChart(page, {border: (border + 63) % 64}, 'the border after a tap');
  const pressed = await page.evaluate(() => Module.pigmento.touch.longPresses);
  await page.touchscreen.touchStart(zone.x, zone.y);
  await waitForState(page, (n) => Module.pigmento.touch.longPresses > n, 'the long press', 30000, pressed);
  await page.touchscreen.touchEnd();
  await waitForChart(page, {border}, 'the border after a long press');
  const headless = runHeadless({script: AFTER_INTRO + 'click left 70 26\nwait 300\nclick right 70 26\nwait 300\n'});
  assert.strictEqual(headless.report.adapter.border, border, 'the headless host steps it the same ways');
  headless.remove();
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

test('the on-screen keys reach the chart: named keys, sticky Alt and Ctrl, typed letters', TOUCH, async () => {
  // [button labels to tap (a string: typed through the system keyboard's box)], as headless keys.
  const kCases = [
    {taps: ['→', '→', '↓', 'PgUp'], keys: ['Right', 'Right', 'Down', 'PgUp']},
    {taps: ['Alt', 'b'], keys: ['Alt-B']},
    {taps: ['Ctrl', 'w', 'w', 'Alt', 'p', 'e', 'Ctrl', 'e', '4', '1', 'Enter'],
     keys: ['Ctrl-W', 'W', 'Alt-P', 'E', 'Ctrl-E', '4', '1', 'Enter']},
  ];
  for (const c of kCases) {
    const headless = runHeadless({script: AFTER_INTRO + c.keys.map((k) => `key ${k}\nwait 100\n`).join('')});
    const expected = headless.report;
    headless.remove();
    const page = await openPage(site.browser, site.url, {viewport: PHONE});
    await toChart(page);
    let taken = (await state(page)).keys_taken;
    for (const t of c.taps) {
      if (t === 'Alt' || t === 'Ctrl') {
        await page.tap(`#key-row button[data-key="${t}"]`);
        continue;
      }
      if (/^[a-z0-9]$/.test(t)) {
        await page.tap('#key-row button[data-key="type"]');
        await page.keyboard.sendCharacter(t);  // as a system keyboard types: text, no key event
      } else {
        const key = {'→': 'ArrowRight', '↓': 'ArrowDown', PgUp: 'PageUp', Enter: 'Enter'}[t];
        await page.tap(`#key-row button[data-key="${key}"]`);
      }
      taken += 1;
      await waitForState(page, (n) => Module.pigmento.state().keys_taken >= n, `the key ${t}`, 30000, taken);
    }
    await waitForChart(page, {palette: expected.adapter.palette, border: expected.adapter.border,
                              blink: expected.adapter.blink, selected: selectedCell(expected.attributes)},
                       `the chart after ${c.keys.join(' ')}`);
    assert.deepStrictEqual(await page.$$eval('#key-row [aria-pressed="true"]', (b) => b.length), 0, 'Alt and Ctrl let go');
    assert.deepStrictEqual(page.problems, []);
    await page.close();
  }
});

test('the Keys button shows and hides the key row on a desktop, and the canvas makes room', async () => {
  const page = await openPage(site.browser, site.url, {viewport: {width: 900, height: 700}});
  await waitForState(page, () => Module.pigmento.firstDrawMs !== null, 'the first picture');
  assert.strictEqual(await page.$eval('#key-row', (row) => row.hidden), true, 'no key row without touch');
  const before = await fitted(page);
  await page.click('#keys-toggle');
  const after = await fitted(page);
  assert.strictEqual(await page.$eval('#key-row', (row) => row.hidden), false);
  const row = await page.$eval('#key-row', (r) => { const b = r.getBoundingClientRect(); return {top: b.top, bottom: b.bottom}; });
  assert.ok(row.top >= after.bottom && row.bottom <= after.innerHeight, `the row under the canvas, in view: ${JSON.stringify([row, after])}`);
  assert.ok(after.height < before.height, 'the canvas made room for it');
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

test('Full screen puts the canvas and its key row on the whole screen, larger', async () => {
  const page = await openPage(site.browser, site.url, {viewport: {width: 1000, height: 700}});
  await waitForState(page, () => Module.pigmento.firstDrawMs !== null, 'the first picture');
  await page.click('#keys-toggle');
  const before = await fitted(page);
  await page.click('#fullscreen');
  await waitForState(page, () => document.fullscreenElement === document.getElementById('stage') &&
                                 Module.pigmento.layout.fullScreen, 'full screen');
  const full = await fitted(page);
  assert.ok(full.left >= 0 && full.top >= 0 && full.right <= full.innerWidth && full.bottom <= full.innerHeight, JSON.stringify(full));
  assert.ok(full.width >= before.width, `${JSON.stringify(before)} ${JSON.stringify(full)}`);
  const row = await page.$eval('#key-row', (r) => { const b = r.getBoundingClientRect(); return {top: b.top, bottom: b.bottom}; });
  assert.ok(row.top >= full.bottom && row.bottom <= full.innerHeight, `the key row under the canvas: ${JSON.stringify(row)}`);
  await page.click('#fullscreen');
  await waitForState(page, () => document.fullscreenElement === null && !Module.pigmento.layout.fullScreen, 'the page again');
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});
