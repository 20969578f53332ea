// The page's keyboard and mouse on the running chart (the browser's own
// clock): keys typed on the page and clicks on the canvas do what the same
// keys and clicks do in the headless host.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const {siteForTests, openPage, pressKey, toChart, waitForState, waitForChart, selectedCell, cellPoint, state} =
    require('./browser.js');
const {runHeadless} = require('./headless.js');

const AFTER_INTRO = 'wait 6000\nkey Home\nwait 200\n';

const site = siteForTests();

test('Alt-P opens the palette editor and Esc leaves it', async () => {
  const page = await openPage(site.browser, site.url);
  await toChart(page);
  // The picture of the page for the README (docs/images/web-page.png),
  // once the side panel's clock shows the time.
  if (process.env.PIGMENTO_WEB_ARTIFACTS) {
    await waitForState(page, () => /\d\d:\d\d:\d\d/.test(Module.pigmento.state().screen.join('\n')), 'the clock');
    await page.screenshot({path: path.join(process.env.PIGMENTO_WEB_ARTIFACTS, 'web-page.png')});
  }
  await pressKey(page, 'Alt-P');
  await waitForState(page, () => Module.pigmento.state().screen.join('\n').includes('Which palette'), 'the palette prompt');
  await pressKey(page, 'Esc');
  await waitForState(page, () => !Module.pigmento.state().screen.join('\n').includes('Which palette'), 'the prompt to go');
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

// Keys typed on the page leave the chart where the same keys leave it in
// the headless host: the selection, the palette, the border, blink.
const kKeyCases = [
  {name: 'arrows', keys: ['Right', 'Right', 'Down']},
  {name: 'End and Home', keys: ['End', 'Up', 'Home', 'Left']},
  {name: 'border up with PgUp', keys: ['PgUp', 'PgUp', 'PgUp']},
  {name: 'blink switched with Alt-B', keys: ['Alt-B']},
  {name: 'a typed palette entry', keys: ['Alt-P', 'E', 'Ctrl-E', '4', '1', 'Enter']},
  {name: 'Tab in the palette editor', keys: ['Alt-P', 'Q', 'Ctrl-E', '9', 'Tab', 'Ctrl-E', '8', 'Enter']},
];
for (const c of kKeyCases) {
  test(`keys on the page as in the headless host: ${c.name}`, async () => {
    const headless = runHeadless({script: AFTER_INTRO + c.keys.map((k) => `key ${k}\nwait 100\n`).join('')});
    const expected = headless.report;
    headless.remove();
    const page = await openPage(site.browser, site.url);
    await toChart(page);
    let taken = (await state(page)).keys_taken;
    for (const k of c.keys) {
      await pressKey(page, k);
      taken += 1;
      await waitForState(page, (n) => Module.pigmento.state().keys_taken >= n, `key ${k}`, 30000, taken);
    }
    // Every key taken, and the chart as the keys made it in the headless host.
    await waitForChart(page, {palette: expected.adapter.palette, border: expected.adapter.border,
                              blink: expected.adapter.blink, selected: selectedCell(expected.attributes)},
                       `the chart after ${c.name}`);
    assert.deepStrictEqual(page.problems, []);
    await page.close();
  });
}

test('a click on a chart cell selects it, as in the headless host', async () => {
  const cases = [[21, 10], [61, 22], [2, 1]];
  const page = await openPage(site.browser, site.url);
  await toChart(page);
  for (const [column, row] of cases) {
    const headless = runHeadless({script: AFTER_INTRO + `click left ${column} ${row}\nwait 300\n`});
    const want = selectedCell(headless.report.attributes);
    headless.remove();
    assert.notDeepStrictEqual(want, null);
    const at = await cellPoint(page, column, row);
    await page.mouse.click(at.x, at.y);
    await waitForChart(page, {selected: want}, `the cell clicked at ${column}, ${row}`);
  }
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});
