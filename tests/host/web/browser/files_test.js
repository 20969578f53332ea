// Drive C: and the command line: a file the program saves is listed on the
// page and downloads with the bytes the headless host writes for the same
// keys; the command-line field runs the program on the same PC, with the
// headless host's output, screen and machine.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {siteForTests, chromiumOnly, openPage, pressKey, toChart, waitForState, waitForChart, runEnd, canvasPixels, state,
       downloads} = require('./browser.js');
const {runHeadless, runCommandLine} = require('./headless.js');

const site = siteForTests();
const CLIPBOARD = chromiumOnly('puppeteer cannot grant the clipboard over WebDriver BiDi');
const DOWNLOADS = chromiumOnly('downloads are read through Chromium\'s DevTools protocol');

const latin1 = (text) => Buffer.from(text, 'latin1').toString('base64');

test('Alt-S and a name: the file is listed, downloads as the headless host writes it, and is kept',
     DOWNLOADS, async () => {
  const keys = ['PgUp', 'Right', 'Alt-S', 'Enter', 'S', 'E', 'T', 'Enter'];
  const headless = runHeadless({script: 'wait 6000\nkey Home\nwait 200\n' + keys.map((k) => `key ${k}\nwait 50\n`).join('') + 'wait 300\n'});
  const want = fs.readFileSync(path.join(headless.disk, 'SET.BAT'));
  headless.remove();

  const page = await openPage(site.browser, site.url);
  const files = await downloads(page);
  await toChart(page);
  for (const k of keys) await pressKey(page, k);
  await page.waitForSelector('#files a', {timeout: 30000});
  assert.strictEqual(await page.$eval('#files a', (a) => a.textContent), 'C:\\SET.BAT');
  let got = await files.download('#files a');
  assert.strictEqual(got.name, 'SET.BAT');
  assert.strictEqual(got.bytes.toString('latin1'), want.toString('latin1'));

  // The next visit finds the file on drive C:, the same bytes. The chart's
  // border was changed and not accepted: the page asks first, and is left.
  const asked = new Promise((resolve) => page.once('dialog', (d) => { resolve(d.type()); d.accept(); }));
  await page.reload();
  assert.strictEqual(await asked, 'beforeunload');
  await page.waitForSelector('#files a', {timeout: 30000});
  assert.deepStrictEqual(await page.$$eval('#files a', (links) => links.map((a) => a.textContent)), ['C:\\SET.BAT']);
  got = await files.download('#files a');
  assert.strictEqual(got.bytes.toString('latin1'), want.toString('latin1'));

  // Start afresh forgets it.
  await page.click('#afresh');
  await page.waitForFunction(() => document.querySelectorAll('#files a').length === 0, {timeout: 30000});
  assert.strictEqual(await page.evaluate(() => localStorage.getItem('pigmento.drive')), null);
  await files.close();
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

// Parameters the command tail refuses: nothing runs, and the page says
// what the headless host says on standard error.
const kRefusedCases = [
  {name: 'a character outside code page 437', parameters: 'R1 \u2713'},
  {name: 'too long', parameters: 'R1 '.repeat(43)},
];
for (const c of kRefusedCases) {
  test(`the command line refuses as the headless host does: ${c.name}`, async () => {
    const headless = runHeadless({parameters: [c.parameters]});
    assert.strictEqual(headless.status, 2);
    const said = headless.stderr.replace(/^pigmento: /, '').trim();
    headless.remove();
    const page = await openPage(site.browser, site.url);
    await page.type('#command', c.parameters);
    await page.click('#command-line button');
    const end = await runEnd(page, `PIGMENTO ${c.parameters}`);
    assert.strictEqual(end.end, 'refused');
    assert.deepStrictEqual(end.messages, [said]);
    assert.ok((await page.$eval('#status', (e) => e.textContent)).includes(said));
    await page.close();
  });
}

// The same parameters on the page and in the headless host, each on a
// freshly booted PC: the same status, output, screen and machine.
const kCommandCases = [
  {name: 'colours, border and blink', parameters: 'HI !0 R33'},
  {name: 'a palette', parameters: 'P0,1,2,3,4,5,20,7,56,57,58,59,60,61,62,9 R1'},
  {name: 'a refused parameter', parameters: 'XYZ'},
  {name: 'the help', parameters: '/?'},
];
for (const c of kCommandCases) {
  test(`the command line as in the headless host: ${c.name}`, async () => {
    const headless = runHeadless({parameters: c.parameters.split(' ')});
    const page = await openPage(site.browser, site.url);
    await toChart(page);
    await page.type('#command', c.parameters);
    await page.click('#command-line button');
    const end = await runEnd(page, `PIGMENTO ${c.parameters}`);
    assert.strictEqual(end.end, 'exit');
    assert.strictEqual(end.exit_status, headless.report.exit_status);
    assert.strictEqual(end.stdout, headless.report.stdout);
    const pixels = await canvasPixels(page);
    assert.deepStrictEqual([pixels.width, pixels.height], [headless.png.width, headless.png.height]);
    assert.ok(Buffer.from(pixels.rgba).equals(headless.png.rgba), 'the canvas shows the headless screen');
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pigmento.machine')));
    for (const key of ['palette', 'border', 'blink', 'attribute', 'cursor'])
      assert.deepStrictEqual(stored[key], headless.report.machine[key], key);
    // The chart runs on from the PC the command left.
    await page.click('#chart');
    await waitForState(page, () => Module.pigmento.state().running, 'the chart again');
    const s = await state(page);
    assert.deepStrictEqual([s.border, s.blink], [headless.report.machine.border, headless.report.machine.blink]);
    assert.deepStrictEqual(page.problems, []);
    headless.remove();
    await page.close();
  });
}

// What the Linux command says on standard error beside the program's own
// report, the page says in the same words (one table of them in
// src/front); where the words name drive C:, each says what its drive is.
const kExplainedCases = [
  {name: 'a refused parameter', parameters: 'XYZ', same: 'whole', page: /^Invalid parameter 'XYZ'\. /},
  {name: 'a refused parameter after one applied', parameters: 'BO ZZ', same: 'whole'},
  {name: 'a name DOS does not take', parameters: '$A+B.BAT', same: 'up to the cause', page: /at most 255 bytes in UTF-8\)\./},
  {name: 'a folder the drive has not', parameters: '$X\\Y.BAT', same: 'up to the cause', page: /the page's drive C: has one folder/},
];
for (const c of kExplainedCases) {
  test(`the page gives the Linux command's words: ${c.name}`, async () => {
    const linux = runCommandLine(c.parameters.split(' '));
    // The command wraps its messages at blanks to 80 columns; the page
    // shows each whole.
    const said = [];
    for (const l of linux.stderr.split('\n')) {
      if (l.startsWith('pigmento: ')) said.push(l.slice('pigmento: '.length));
      else if (l !== '' && said.length > 0) said[said.length - 1] += ' ' + l;
    }
    linux.remove();
    assert.strictEqual(said.length, 1, linux.stderr);
    const page = await openPage(site.browser, site.url);
    await page.type('#command', c.parameters);
    await page.click('#command-line button');
    const end = await runEnd(page, `PIGMENTO ${c.parameters}`);
    assert.strictEqual(end.exit_status, linux.status);
    assert.strictEqual(end.messages.length, 1);
    const cut = (line) => c.same === 'whole' ? line : line.slice(0, line.indexOf(' the file: '));
    assert.strictEqual(cut(end.messages[0]), cut(said[0]));
    const status = await page.$eval('#status', (e) => e.textContent);
    assert.ok(status.startsWith(end.messages[0].charAt(0).toUpperCase() + end.messages[0].slice(1) + '.'), status);
    if (c.page) assert.match(status, c.page);
    assert.deepStrictEqual(page.problems, []);
    await page.close();
  });
}

// A save on a full drive C: the program's run-time error, the words for
// it, and the old file as it was.
test('a save on a full drive C: keeps the old file and says so', async () => {
  const old = 'REM old\r\n';
  const page = await openPage(site.browser, site.url, {storage: {'pigmento.drive': JSON.stringify([
    {name: 'FULL.BIN', read_only: false, data: Buffer.alloc((1 << 20) - old.length).toString('base64')},
    {name: 'SET.BAT', read_only: false, data: latin1(old)}])}});
  await page.waitForFunction(() => document.querySelectorAll('#files a').length === 2, {timeout: 30000});
  await page.type('#command', 'R5 $SET.BAT');
  await page.click('#command-line button');
  const end = await runEnd(page, 'PIGMENTO R5 $SET.BAT');
  assert.strictEqual(end.exit_status, 101);
  assert.deepStrictEqual(end.messages, ["the save '$SET.BAT' was not written: the page's drive C: is full (it holds " +
                                        '1024 KiB of files); nothing there was changed']);
  assert.strictEqual(Buffer.from(await page.evaluate(() => Array.from(Module.pigmento.driveFile('SET.BAT')))).toString('latin1'), old);
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

// The colours chosen on the chart and accepted: the page shows the line
// that the chart's own save (Alt-S) writes for them, and copies it.
test('after an accept the page shows the settings line of the colours, with a copy button', CLIPBOARD, async () => {
  const choose = ['Right', 'Right', 'Down', 'Alt-B', 'Alt-R', 'Ctrl-E', '9', 'Enter'];
  const headless = runHeadless({script: 'wait 6000\nkey Home\nwait 200\n' +
      [...choose, 'Alt-S', 'Enter', 'S', 'E', 'T', 'Enter'].map((k) => `key ${k}\nwait 50\n`).join('') + 'wait 300\n'});
  const line = fs.readFileSync(path.join(headless.disk, 'SET.BAT'), 'latin1').replace(/\r\n$/, '');
  headless.remove();
  assert.match(line, /^Pigmento [A-H][A-P] !0 R09 P/);

  const page = await openPage(site.browser, site.url);
  await page.browserContext().overridePermissions(site.url, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  await toChart(page);
  for (const k of choose) await pressKey(page, k);
  await waitForChart(page, {border: 9}, 'the border');
  await pressKey(page, 'Enter');
  assert.strictEqual((await runEnd(page, 'the accept')).end, 'exit');
  assert.strictEqual(await page.$eval('#settings-line', (e) => e.textContent), line);
  assert.strictEqual(await page.$eval('#settings', (e) => e.hidden), false);
  await page.click('#copy-settings');
  await page.waitForFunction(() => document.getElementById('copy-settings').textContent === 'Copied', {timeout: 30000});
  assert.strictEqual(await page.evaluate(() => navigator.clipboard.readText()), line);
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

// The list while the chart runs: a download leaves the keyboard with the
// chart, a deletion can be undone, an upload gets a DOS name.
test('drive C:\'s list: download, delete and upload, the keyboard staying with the chart', DOWNLOADS, async () => {
  const page = await openPage(site.browser, site.url, {storage: {'pigmento.drive': JSON.stringify([
    {name: 'SET.BAT', read_only: false, data: latin1('Pigmento R05\r\n')}])}});
  const files = await downloads(page);
  await toChart(page);
  const got = await files.download('#files a');
  assert.deepStrictEqual([got.name, got.bytes.toString('latin1')], ['SET.BAT', 'Pigmento R05\r\n']);
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'screen');
  const taken = (await state(page)).keys_taken;
  await pressKey(page, 'Right');
  await waitForState(page, (n) => Module.pigmento.state().keys_taken > n, 'the chart to take the key', 30000, taken);

  await page.click('#files button');
  await page.waitForFunction(() => document.querySelectorAll('#files a').length === 0, {timeout: 30000});
  assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'screen');
  await page.waitForFunction(() => localStorage.getItem('pigmento.drive') === null, {timeout: 30000});
  const undo = await page.waitForSelector('#notices li button');
  await undo.click();
  await page.waitForFunction(() => document.querySelectorAll('#files a').length === 1, {timeout: 30000});
  await page.waitForFunction(() => /SET\.BAT/.test(localStorage.getItem('pigmento.drive') || ''), {timeout: 30000});

  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pigmento-upload-'));
  const upload = path.join(folder, 'my theme.bat');
  fs.writeFileSync(upload, 'Pigmento R07\r\n');
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#upload-button')]);
  await chooser.accept([upload]);
  await page.waitForFunction(() => document.querySelectorAll('#files a').length === 2, {timeout: 30000});
  fs.rmSync(folder, {recursive: true, force: true});
  assert.deepStrictEqual(await page.$$eval('#files a', (links) => links.map((a) => a.textContent)),
                         ['C:\\MYTHEM~1.BAT', 'C:\\SET.BAT']);
  assert.strictEqual(Buffer.from(await page.evaluate(() => Array.from(Module.pigmento.driveFile('MYTHEM~1.BAT'))))
                         .toString('latin1'), 'Pigmento R07\r\n');
  // The program finds it by its DOS name.
  assert.strictEqual((await runEnd(await (async () => {
    await page.$eval('#command', (field) => { field.value = 'R1 $MYTHEM~1.BAT'; });
    await page.click('#command-line button');
    return page;
  })(), 'the save over the upload')).exit_status, 0);
  await files.close();
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

test('a thousand files on drive C:: listed, kept, and one more saved', DOWNLOADS, async () => {
  const thousand = Array.from({length: 1000}, (_, i) => ({name: `F${i}.TXT`, read_only: false, data: latin1(`file ${i}\r\n`)}));
  const page = await openPage(site.browser, site.url, {storage: {'pigmento.drive': JSON.stringify(thousand)}});
  await page.waitForFunction(() => document.querySelectorAll('#files a').length === 1000, {timeout: 60000});
  await page.$eval('#command', (field) => { field.value = 'R2 $NEW.BAT'; });
  await page.click('#command-line button');
  assert.strictEqual((await runEnd(page, 'the save')).exit_status, 0);
  await page.waitForFunction(() => document.querySelectorAll('#files a').length === 1001, {timeout: 60000});
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pigmento.drive')));
  assert.strictEqual(stored.length, 1001);
  assert.ok(stored.some((f) => f.name === 'NEW.BAT'));
  const files = await downloads(page);
  const got = await files.download('#files li:last-child a');
  assert.strictEqual(got.name, 'NEW.BAT');
  await files.close();
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});
