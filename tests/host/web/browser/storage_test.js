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

  const line = await page.$eval('#settings-line', (e) => e.textContent);
  await page.reload();
  await toChart(page);
  await waitForChart(page, kept, 'the kept colours after the reload');
  assert.strictEqual(await page.$eval('#settings-line', (e) => e.textContent), line, 'the settings line of the kept PC');

  await page.click('#afresh');
  await toChart(page);
  const fresh = await state(page);
  assert.deepStrictEqual(fresh.palette, BIOS_PALETTE);
  assert.strictEqual(fresh.border, 0);
  assert.strictEqual(await page.evaluate(() => localStorage.getItem('pigmento.machine')), null);
  assert.strictEqual(await page.evaluate(() => localStorage.getItem('pigmento.settings')), null);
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
  assert.match(await page.$eval('#notices', (e) => e.textContent),
               /The kept PC could not be read back \([^)]*palette[^)]*freshly booted PC runs\)\. It is kept aside/);
  await pressKey(page, 'Enter');
  assert.strictEqual((await runEnd(page, 'the accept')).end, 'exit');
  const aside = await page.evaluate(() => JSON.parse(localStorage.getItem('pigmento.aside.1')));
  assert.deepStrictEqual({from: aside.from, text: aside.text}, {from: 'pigmento.machine', text: '{"palette":"not a palette"}'});
  assert.deepStrictEqual((await page.evaluate(() => JSON.parse(localStorage.getItem('pigmento.machine')))).palette, BIOS_PALETTE);
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

// ---- a hostile browser -----------------------------------------------------------
// Storage that throws, entries that cannot be read, a quota: the chart
// starts with no page error, nothing kept is dropped, and the page says
// what happened in words.

const latin1 = (text) => Buffer.from(text, 'latin1').toString('base64');

// Every localStorage use throws SecurityError, as in a private window or
// with site data blocked.
function blockStorage() {
  Object.defineProperty(window, 'localStorage', {
    configurable: true,
    get() { throw new DOMException('Access is denied for this document.', 'SecurityError'); },
  });
}

// A browser that keeps at most `limit` characters in localStorage.
function quota(limit) {
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function(key, value) {
    if (this === window.localStorage) {
      let total = key.length + String(value).length;
      for (let i = 0; i < this.length; i++) {
        const k = this.key(i);
        if (k !== key) total += k.length + this.getItem(k).length;
      }
      if (total > limit) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    }
    return setItem.call(this, key, value);
  };
}

async function runCommand(page, parameters) {
  await page.$eval('#command', (field, text) => { field.value = text; }, parameters);
  await page.click('#command-line button');
  return runEnd(page, `PIGMENTO ${parameters}`);
}

const notices = (page) => page.$$eval('#notices li', (items) => items.map((li) => li.textContent));
const kept = (page, key) => page.evaluate((key) => localStorage.getItem(key), key);
const listed = (page) => page.$$eval('#files a', (links) => links.map((a) => a.textContent));

const GOOD = {name: 'GOOD.TXT', read_only: false, data: latin1('good')};
// The same stored drive before and after; the 1 KiB case: a filler that
// leaves too little room for SET.BAT's new line.
const FILLER = {name: 'FILLER.TXT', read_only: false, data: latin1('x'.repeat(650))};
const OLD_SET = {name: 'SET.BAT', read_only: false, data: latin1('REM old\r\n')};

const kHostileCases = [
  {
    name: 'storage blocked: the page runs without keeping, and says so once',
    options: {before: blockStorage},
    said: /does not let the page keep anything \(SecurityError[^)]*\): the PC and the files on drive C: last only while the page is open/,
    async check(page) {
      assert.strictEqual((await runCommand(page, 'R5 $SET.BAT')).end, 'exit');
      await page.waitForFunction(() => document.querySelectorAll('#files a').length === 1, {timeout: 30000});
      await page.click('#chart');
      await waitForChart(page, {border: 5}, 'the chart on the PC of this visit');
      assert.strictEqual((await notices(page)).filter((n) => /does not let the page keep/.test(n)).length, 1);
    },
  },
  {
    name: 'a [null] entry and refused files: each kept aside, the good one back on drive C:',
    options: {storage: {'pigmento.drive': JSON.stringify([null, GOOD, {name: 'A/B.TXT', read_only: false, data: latin1('refused')},
                                                          {name: 'BAD.TXT', data: '*not base64*'}])}},
    said: /C:\\A\/B\.TXT could not be read back \(drive C: takes no such name[^)]*\)\. It is kept aside in this browser as "pigmento\.aside\.\d"/,
    async check(page) {
      assert.deepStrictEqual(await listed(page), ['C:\\GOOD.TXT']);
      const asides = () => page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('pigmento.aside.')).sort()
                                                     .map((k) => JSON.parse(localStorage.getItem(k))));
      const before = await asides();
      assert.deepStrictEqual(before.map((a) => a.text).sort(),
                             ['null', JSON.stringify({name: 'A/B.TXT', read_only: false, data: latin1('refused')}),
                              JSON.stringify({name: 'BAD.TXT', data: '*not base64*'})].sort());
      assert.ok(before.every((a) => a.from === 'pigmento.drive'));
      // The drive is kept again, the entries set aside stay, and say so
      // again at the next visit.
      assert.strictEqual((await runCommand(page, '$NEW.BAT')).end, 'exit');
      await page.waitForFunction(() => /NEW\.BAT/.test(localStorage.getItem('pigmento.drive')), {timeout: 30000});
      assert.deepStrictEqual(JSON.parse(await kept(page, 'pigmento.drive')).map((f) => f.name), ['GOOD.TXT', 'NEW.BAT']);
      await page.reload();
      await page.waitForFunction(() => document.querySelectorAll('#files a').length === 2, {timeout: 30000});
      assert.deepStrictEqual(await asides(), before);
      assert.strictEqual((await notices(page)).filter((n) => /could not be read back/.test(n)).length, 3);
    },
  },
  {
    name: 'drive C: kept as something else than a list: set aside whole',
    options: {storage: {'pigmento.drive': '{"SET.BAT": "not a list"}'}},
    said: /The files kept on drive C: could not be read back \(not a list of files\)\. It is kept aside/,
    async check(page) {
      assert.strictEqual(await kept(page, 'pigmento.aside.1'),
                         JSON.stringify({from: 'pigmento.drive', what: 'The files kept on drive C:', why: 'not a list of files',
                                         text: '{"SET.BAT": "not a list"}'}));
    },
  },
  {
    name: 'a 1 KiB quota: a save the browser refuses keeps the old file',
    options: {storage: {'pigmento.drive': JSON.stringify([FILLER, OLD_SET])}, before: quota, beforeArg: 1024},
    said: /The browser would not keep the files on drive C: \(its storage for this site is full\)\. What it kept before stays as it was/,
    async act(page) {
      this.stored = await kept(page, 'pigmento.drive');
      assert.strictEqual((await runCommand(page, 'R7 $SET.BAT')).end, 'exit');
    },
    async check(page) {
      assert.strictEqual(await kept(page, 'pigmento.drive'), this.stored, 'the old entry, byte for byte');
      assert.match((await notices(page)).join('\n'), /would not keep the PC \(its storage for this site is full\)/);
      // The next visit finds the old file.
      await page.reload();
      await page.waitForFunction(() => document.querySelectorAll('#files a').length === 2, {timeout: 30000});
      const bytes = await page.evaluate(() => Array.from(Module.pigmento.driveFile('SET.BAT')));
      assert.strictEqual(Buffer.from(bytes).toString('latin1'), 'REM old\r\n');
    },
  },
];

for (const c of kHostileCases) {
  test(`a hostile browser: ${c.name}`, async () => {
    const page = await openPage(site.browser, site.url, c.options);
    await toChart(page);
    if (c.act) await c.act(page);
    await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('notices').textContent),
                               {timeout: 30000}, c.said.source).catch(async () => {
      assert.fail(`no notice ${c.said}: ${JSON.stringify(await notices(page))}`);
    });
    await c.check(page);
    assert.deepStrictEqual(page.problems, []);
    await page.close();
  });
}
