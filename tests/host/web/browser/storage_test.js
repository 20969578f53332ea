// What the page keeps: the machine file in localStorage, so that a reload
// finds the palette, border and blink the last run left; "Start afresh"
// forgets it.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {siteForTests, openPage, pressKey, toChart, waitForChart, waitForState, runEnd, state} =
    require('./browser.js');
const {runHeadless} = require('./headless.js');

const BIOS_PALETTE = [0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63];

const site = siteForTests();

async function typeKeys(page, keys) {
  for (const k of keys) await pressKey(page, k);
}

test('a reload keeps the accepted palette, border and blink; Start afresh forgets them', async () => {
  const keys = ['Alt-P', 'W', 'Ctrl-E', '1', '2', 'Enter', 'PgUp', 'PgUp', 'Alt-B'];
  // What the same keys and the accept leave in the headless host, and what
  // its next run starts with.
  const first = runHeadless({script: 'wait 6000\nkey Home\nwait 200\n' + keys.map((k) => `key ${k}\n`).join('') + 'key Enter\n'});
  assert.strictEqual(first.report.end, 'exit');
  const again = runHeadless({machine: first.report.machine, script: 'wait 6000\nkey Home\nwait 200\n'});
  const kept = {palette: again.report.adapter.palette, border: again.report.adapter.border, blink: again.report.adapter.blink};
  first.remove();
  again.remove();
  assert.notDeepStrictEqual(kept.palette, BIOS_PALETTE);

  const page = await openPage(site.browser, site.url);
  await toChart(page);
  await typeKeys(page, keys);
  await waitForChart(page, {palette: first.report.adapter.palette}, 'the palette entry');
  await pressKey(page, 'Enter');  // accepts: the program ends
  const end = await runEnd(page, 'the accept');
  assert.strictEqual(end.end, 'exit');
  assert.strictEqual(end.exit_status, first.report.exit_status);
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pigmento.machine')));
  assert.deepStrictEqual(stored.palette, first.report.machine.palette);

  await page.reload();
  await toChart(page);
  await waitForChart(page, kept, 'the kept colours after the reload');

  await page.click('#afresh');
  await toChart(page);
  const fresh = await state(page);
  assert.deepStrictEqual(fresh.palette, BIOS_PALETTE);
  assert.strictEqual(fresh.border, 0);
  assert.strictEqual(await page.evaluate(() => localStorage.getItem('pigmento.machine')), null);
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

// Two tabs share the page's storage: the chart accepted in one keeps, over
// its own changes, what a command line in the other kept while it was
// open, as the chart does over another run in a terminal.
test('the chart accepted in one tab keeps what another tab kept meanwhile', async () => {
  const keys = ['Alt-P', 'W', 'Ctrl-E', '1', '2', 'Enter'];
  const chart = runHeadless({script: 'wait 6000\nkey Home\nwait 200\n' + keys.map((k) => `key ${k}\n`).join('') + 'key Enter\n'});
  const command = runHeadless({parameters: ['R33']});
  const want = {palette: chart.report.machine.palette, border: command.report.machine.border};
  chart.remove();
  command.remove();
  assert.notStrictEqual(want.border, 0);

  const first = await openPage(site.browser, site.url);
  await toChart(first);
  const second = await first.browserContext().newPage();
  await second.goto(site.url);
  await waitForState(second, () => Module.pigmento.state && Module.pigmento.state().running, 'the second tab');
  await second.type('#command', 'R33');
  await second.click('#command-line button');
  assert.strictEqual((await runEnd(second, 'PIGMENTO R33')).end, 'exit');
  await second.close();

  await first.bringToFront();
  await typeKeys(first, keys);
  await waitForChart(first, {palette: want.palette}, 'the palette entry');
  await pressKey(first, 'Enter');
  const end = await runEnd(first, 'the accept');
  assert.strictEqual(end.end, 'exit');
  const stored = await first.evaluate(() => JSON.parse(localStorage.getItem('pigmento.machine')));
  assert.deepStrictEqual({palette: stored.palette, border: stored.border}, want);
  assert.match(await first.$eval('#status', (e) => e.textContent),
               /Another run changed the kept PC while the chart was open; its changes to [^;]*border/);
  assert.deepStrictEqual(first.problems, []);
  await first.close();
});

test('a kept machine file that is not one is set aside with a notice: a fresh PC runs', async () => {
  const page = await openPage(site.browser, site.url, {machine: {palette: 'not a palette'}});
  await toChart(page);
  const s = await state(page);
  assert.deepStrictEqual(s.palette, BIOS_PALETTE);
  assert.match(await page.$eval('#status', (e) => e.textContent), /palette.*freshly booted PC/);
  await page.close();
});
