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
const {siteForTests, openPage, pressKey, toChart, waitForState, runEnd, canvasPixels, state} =
    require('./browser.js');
const {runHeadless} = require('./headless.js');

const site = siteForTests();

// Downloads of `page` go to a folder of their own; `download(selector)`
// clicks a link and resolves to the downloaded file's bytes once Chromium
// says the download completed.
async function downloads(page) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pigmento-downloads-'));
  const cdp = await page.browser().target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
                 {behavior: 'allow', downloadPath: folder, browserContextId: page.browserContext().id, eventsEnabled: true});
  const download = async (selector) => {
    const names = new Map();
    const done = new Promise((resolve, reject) => {
      cdp.on('Browser.downloadWillBegin', (e) => names.set(e.guid, e.suggestedFilename));
      cdp.on('Browser.downloadProgress', (e) => {
        if (e.state === 'completed') resolve(names.get(e.guid));
        if (e.state === 'canceled') reject(new Error(`the download of ${names.get(e.guid)} was cancelled`));
      });
    });
    await page.click(selector);
    const name = await done;
    cdp.removeAllListeners('Browser.downloadWillBegin');
    cdp.removeAllListeners('Browser.downloadProgress');
    return {name, bytes: fs.readFileSync(path.join(folder, name))};
  };
  const close = async () => {
    await cdp.detach();
    fs.rmSync(folder, {recursive: true, force: true});
  };
  return {download, close};
}

test('Alt-S and a name: the file is listed, downloads as the headless host writes it, and is kept', async () => {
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

  // The next visit finds the file on drive C:, the same bytes.
  await page.reload();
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
    assert.strictEqual(end.message, said);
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
