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
const {serve, launch, siteFolder, openPage, pressKey, toChart, waitForState, runEnd, canvasPixels, state} =
    require('./browser.js');
const {runHeadless} = require('./headless.js');

let server, chromium;
test.before(async () => {
  server = await serve(siteFolder());
  chromium = await launch();
});
test.after(async () => {
  await chromium.close();
  server.close();
});

// Waits for a file to be whole in `folder` (Chromium writes a .crdownload
// first and renames it).
async function downloaded(folder, name) {
  const file = path.join(folder, name);
  for (let i = 0; i < 600 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
  assert.ok(fs.existsSync(file), `${name} was not downloaded`);
  return fs.readFileSync(file);
}

test('Alt-S and a name: the file is listed and downloads as the headless host writes it', async () => {
  const keys = ['PgUp', 'Right', 'Alt-S', 'Enter', 'S', 'E', 'T', 'Enter'];
  const headless = runHeadless({script: 'wait 6000\nkey Home\nwait 200\n' + keys.map((k) => `key ${k}\nwait 50\n`).join('') + 'wait 300\n'});
  const want = fs.readFileSync(path.join(headless.disk, 'SET.BAT'));
  headless.remove();

  const page = await openPage(chromium.browser, server.url);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pigmento-downloads-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior',
                 {behavior: 'allow', downloadPath: folder, browserContextId: page.browserContext().id});
  await toChart(page);
  for (const k of keys) await pressKey(page, k);
  await page.waitForSelector('#files a', {timeout: 30000});
  assert.strictEqual(await page.$eval('#files a', (a) => a.textContent), 'C:\\SET.BAT');
  await page.click('#files a');
  const got = await downloaded(folder, 'SET.BAT');
  assert.strictEqual(got.toString('latin1'), want.toString('latin1'));
  fs.rmSync(folder, {recursive: true, force: true});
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
    const page = await openPage(chromium.browser, server.url);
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
    const page = await openPage(chromium.browser, server.url);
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
