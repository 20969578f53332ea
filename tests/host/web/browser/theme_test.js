// The page's "Save theme" menu: every format the terminal's --export knows,
// each downloading the very bytes `pigmento --export FORMAT --vga-colours`
// writes for the PC the page keeps (one writer, compiled into both).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {execFileSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {siteForTests, chromiumOnly, openPage, toChart, runEnd, downloads} = require('./browser.js');

const site = siteForTests();
const DOWNLOADS = chromiumOnly('downloads are read through Chromium\'s DevTools protocol');
const kParameters = 'P0,33,2,3,4,5,20,7,56,57,58,59,60,61,62,63';

test('Save theme downloads what pigmento --export writes for the kept PC', DOWNLOADS, async () => {
  const native = process.env.PIGMENTO_HEADLESS;
  // Kept with yellow on blue as the shell's colours (what BO leaves).
  const page = await openPage(site.browser, site.url, {machine: {attribute: 0x1E}});
  await toChart(page);
  await page.type('#command', kParameters);
  await page.click('#command-line button');
  assert.strictEqual((await runEnd(page, `PIGMENTO ${kParameters}`)).end, 'exit');
  const kept = await page.evaluate(() => localStorage.getItem('pigmento.machine'));
  const offered = await page.$$eval('#save-theme option', (options) => options.slice(1).map((o) => o.value));
  assert.deepStrictEqual(page.problems, []);
  await page.close();

  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pigmento-theme-'));
  const machine = path.join(folder, 'machine.json');
  fs.writeFileSync(machine, kept);
  const listed = execFileSync(native, ['--export', 'help']).toString().split('\n').slice(1)
      .filter((line) => line).map((line) => line.split(/\s+/)[0]);
  assert.deepStrictEqual(offered, listed, 'the menu offers every format');
  // A page for each: Chromium holds back a page's downloads after the
  // first few that no click of the user's started.
  for (const name of offered) {
    const saving = await openPage(site.browser, site.url, {machine: JSON.parse(kept)});
    const files = await downloads(saving);
    const got = await files.download(() => saving.select('#save-theme', name));
    const want = execFileSync(native, ['--machine', machine, '--vga-colours', '--export', name],
                              {stdio: ['ignore', 'pipe', 'pipe']});
    assert.strictEqual(got.bytes.toString('latin1'), want.toString('latin1'), name);
    if (name === 'kitty') {
      assert.match(got.bytes.toString(), /^color4 #5500aa$/m, 'register 1 at 33 is a terminal\'s colour 4');
      assert.match(got.bytes.toString(), /^foreground #ffff55$/m, 'the pair: yellow');
      assert.match(got.bytes.toString(), /^background #5500aa$/m, 'on register 1\'s colour');
    }
    await files.close();
    assert.deepStrictEqual(saving.problems, []);
    await saving.close();
  }
  fs.rmSync(folder, {recursive: true, force: true});
});
