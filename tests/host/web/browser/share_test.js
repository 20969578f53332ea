// The share link: the settings of the kept PC in the fragment of a link to
// the page, which a fresh browser opens to the same palette and border.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {siteForTests, chromiumOnly, openPage, toChart, waitForChart, runEnd, state} = require('./browser.js');

const site = siteForTests();
const CLIPBOARD = chromiumOnly('puppeteer cannot grant the clipboard over WebDriver BiDi');

test('the share link gives the same palette and border in a fresh browser', CLIPBOARD, async () => {
  const page = await openPage(site.browser, site.url);
  await page.browserContext().overridePermissions(site.url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await page.type('#command', 'R5 P0,9,2,3,4,5,20,7,56,57,58,59,60,61,62,63');
  await page.click('#command-line button');
  assert.strictEqual((await runEnd(page, 'the command line')).exit_status, 0);
  const link = await page.$eval('#share-link', (a) => a.href);
  assert.ok(link.startsWith(site.url + '#settings='), link);
  await page.click('#copy-share');
  await page.waitForFunction(() => document.getElementById('copy-share').textContent === 'Copied', {timeout: 30000});
  assert.strictEqual(await page.evaluate(() => navigator.clipboard.readText()), link);
  await page.close();

  // A fresh browser: a context of its own, with nothing kept.
  const fresh = await openPage(site.browser, site.url, {address: link.slice(site.url.length)});
  await waitForChart(fresh, {border: 5}, 'the chart with the shared border');
  const s = await state(fresh);
  assert.strictEqual(s.palette[1], 9);
  assert.strictEqual(await fresh.evaluate(() => location.hash), '', 'the address lets the settings go');
  assert.deepStrictEqual(JSON.parse(await fresh.evaluate(() => localStorage.getItem('pigmento.machine'))).border, 5);
  await toChart(fresh);
  assert.deepStrictEqual(fresh.problems, []);
  await fresh.close();
});

test('a link whose fragment is no settings runs nothing of it', async () => {
  const page = await openPage(site.browser, site.url, {address: '#settings=R5+%24EVIL.BAT'});
  await toChart(page);
  assert.strictEqual((await state(page)).border, 0);
  assert.match(await page.$eval('#notices', (e) => e.textContent), /carries no settings the page applies/);
  assert.deepStrictEqual(await page.evaluate(() => localStorage.getItem('pigmento.drive')), null);
  await page.close();
});
