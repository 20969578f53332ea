// Leaving the page and the small things around the chart: a changed,
// unaccepted chart asks before the page goes; Alt+Left is the PC's key,
// not the browser's Back; an empty command line gives the chart the
// keyboard; the loading sign goes with the first picture.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {siteForTests, openPage, toChart, pressKey, waitForState, waitForChart, runEnd, state} = require('./browser.js');

const site = siteForTests();

// The dialogs the page gives, each accepted.
function dialogs(page) {
  const seen = [];
  page.on('dialog', async (d) => {
    seen.push(d.type());
    await d.accept();
  });
  return seen;
}

async function keys(page, names) {
  let taken = (await state(page)).keys_taken;
  for (const k of names) {
    await pressKey(page, k);
    taken += 1;
    await waitForState(page, (n) => Module.pigmento.state().keys_taken >= n, `the key ${k}`, 30000, taken);
  }
}

test('a changed, unaccepted chart asks before the page closes; one kept or unchanged does not', async () => {
  // Changed: the tab's closing asks; staying keeps the chart running.
  let page = await openPage(site.browser, site.url);
  await toChart(page);
  await keys(page, ['PgUp']);
  const asked = new Promise((resolve) => page.once('dialog', async (d) => {
    await d.dismiss();
    resolve(d.type());
  }));
  await page.close({runBeforeUnload: true});
  assert.strictEqual(await asked, 'beforeunload');
  assert.strictEqual((await state(page)).running, true, 'the chart stays');
  await page.close();

  // Unchanged (the border stepped up and down again), or accepted: a
  // reload asks nothing.
  for (const {names, accept} of [{names: ['PgUp', 'PgDn', 'Right'], accept: false}, {names: ['PgUp'], accept: true}]) {
    page = await openPage(site.browser, site.url);
    await toChart(page);
    await keys(page, names);
    if (accept) {
      await pressKey(page, 'Enter');
      await runEnd(page, 'the chart accepted');
    }
    const seen = dialogs(page);
    await page.reload();
    await waitForState(page, () => Module.pigmento.state().running, 'the chart after the reload');
    assert.deepStrictEqual(seen, [], names.join(' '));
    assert.deepStrictEqual(page.problems, []);
    await page.close();
  }
});

test('Alt+Left is the PC\'s key, not the browser\'s Back', async () => {
  const page = await openPage(site.browser, site.url.replace('127.0.0.1', 'localhost'));  // history to go back to
  await page.goto(site.url);
  await waitForState(page, () => Module.pigmento.state().running, 'the chart');
  await toChart(page);
  await page.evaluate(() => addEventListener('keydown', (e) => {
    if (e.key === 'ArrowLeft' && e.altKey) window.altLeftKept = e.defaultPrevented;
  }));
  await pressKey(page, 'Alt-Left');
  await waitForState(page, () => window.altLeftKept !== undefined, 'the key');
  assert.strictEqual(await page.evaluate(() => window.altLeftKept), true, 'the browser keeps off it');
  assert.strictEqual(page.url(), site.url);
  // The chart goes on taking keys.
  await pressKey(page, 'PgUp');
  await waitForChart(page, {border: 1}, 'the chart after Alt+Left');
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

test('an empty command line gives the running chart the keyboard, or starts it', async () => {
  const page = await openPage(site.browser, site.url);
  await toChart(page);
  await page.focus('#command');
  await page.keyboard.press('Enter');
  await waitForState(page, () => document.activeElement === document.getElementById('screen'), 'the canvas to have the focus');
  assert.strictEqual(await page.evaluate(() => Module.pigmento.lastRun), null, 'the chart was not stopped');
  await pressKey(page, 'Esc');
  await runEnd(page, 'the chart cancelled');
  await page.focus('#command');
  await page.keyboard.press('Enter');
  await waitForState(page, () => Module.pigmento.state().running, 'the chart again');
  await waitForState(page, () => document.activeElement === document.getElementById('screen'), 'the canvas to have the focus');
  await toChart(page);
  await pressKey(page, 'PgUp');
  await waitForChart(page, {border: 1}, 'the chart taking keys');
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

test('the loading sign stands until the first picture', async () => {
  const page = await openPage(site.browser, site.url, {before: () => {
    document.addEventListener('DOMContentLoaded', () => { window.loadingAtStart = !document.getElementById('loading').hidden; });
  }});
  await waitForState(page, () => Module.pigmento.firstDrawMs !== null, 'the first picture');
  assert.strictEqual(await page.evaluate(() => window.loadingAtStart), true);
  assert.strictEqual(await page.$eval('#loading', (e) => e.hidden), true);
  await page.close();
});
