// The PC's speaker on the page: WebAudio oscillators for the tones the
// program makes, of the headless host's pitches and lengths, at the
// program's distances apart; the sound button's choice kept.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const {siteForTests, openPage, toChart, pressKey, playStepped, waitForState} = require('./browser.js');
const {runHeadless} = require('./headless.js');

const site = siteForTests();

// In the page, before its scripts: every oscillator started, as
// {hz, start, stop} on the audio clock (stop null until it is set).
function recordOscillators() {
  window.oscillators = [];
  const start = OscillatorNode.prototype.start, stop = OscillatorNode.prototype.stop;
  OscillatorNode.prototype.start = function(when) {
    this.entry = {hz: this.frequency.value, start: when, stop: null};
    window.oscillators.push(this.entry);
    return start.apply(this, arguments);
  };
  OscillatorNode.prototype.stop = function(when) {
    if (this.entry) this.entry.stop = when;
    return stop.apply(this, arguments);
  };
}

const oscillators = (page) => page.evaluate(() => window.oscillators);

test('the key clicks and the buzz sound at the headless host\'s pitches and lengths', async () => {
  // Z means nothing in the chart: the buzz.
  const script = 'wait 6000\nkey Home\nwait 200\nkey Right\nwait 100\nkey Z\nwait 300\n';
  const headless = runHeadless({script});
  const want = headless.report.sound;
  headless.remove();
  assert.ok(want.length >= 4, `clicks and a buzz in the headless host: ${JSON.stringify(want)}`);
  const page = await openPage(site.browser, site.url, {stepped: true, before: recordOscillators});
  await playStepped(page, script);
  await waitForState(page, (n) => window.oscillators.length >= n && window.oscillators.every((o) => o.stop !== null),
                     'every tone started and ended', 30000, want.length);
  const got = (await oscillators(page)).map((o) => [o.hz, (o.stop - o.start) * 1000]);
  assert.strictEqual(got.length, want.length, JSON.stringify(got));
  got.forEach(([hz, ms], i) => {
    assert.strictEqual(hz, want[i][0], `tone ${i}: ${JSON.stringify(got)}`);
    assert.ok(Math.abs(ms - want[i][1]) < 0.5, `tone ${i} lasts ${ms} ms: ${JSON.stringify(got)}`);
  });
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

test('on the browser\'s clock the buzz\'s tones follow each other as the PC plays them', async () => {
  const page = await openPage(site.browser, site.url, {before: recordOscillators});
  await toChart(page);
  const before = (await oscillators(page)).length;
  await pressKey(page, 'z');
  // The buzz: one tone or more, 7 ms each, each starting as the last
  // stops; then the key's click (1 ms), at once.
  await waitForState(page, (n) => window.oscillators.slice(n).some((o) => o.hz === 1133 && o.stop !== null),
                     'the buzz and the click', 30000, before);
  const tones = (await oscillators(page)).slice(before);
  const buzz = tones.slice(0, -1);
  tones.forEach((o, i) => {
    const ms = i < buzz.length ? 7 : 1;
    assert.ok(Math.abs(o.stop - o.start - ms / 1000) < 1e-4, `tone ${i}: ${JSON.stringify(tones)}`);
    if (i > 0) assert.ok(Math.abs(o.start - tones[i - 1].stop) < 1e-4, `tone ${i} follows: ${JSON.stringify(tones)}`);
  });
  assert.ok(buzz.length >= 1 && buzz.length <= 7, JSON.stringify(tones));
  assert.deepStrictEqual(page.problems, []);
  await page.close();
});

test('the sound button mutes, and its choice is kept; storage that throws leaves it working', async () => {
  const page = await openPage(site.browser, site.url, {before: recordOscillators});
  await toChart(page);
  await page.click('#sound');
  assert.strictEqual(await page.$eval('#sound', (b) => b.getAttribute('aria-pressed')), 'false');
  await page.focus('#screen');
  const before = (await oscillators(page)).length;
  let taken = (await page.evaluate(() => Module.pigmento.state().keys_taken));
  for (const key of ['Right', 'z', 'Left']) {
    await pressKey(page, key);
    taken += 1;
    await waitForState(page, (n) => Module.pigmento.state().keys_taken >= n, `the key ${key}`, 30000, taken);
  }
  assert.strictEqual((await oscillators(page)).length, before, 'no tone while muted');
  await page.reload();  // the chart is unchanged: nothing asks
  await waitForState(page, () => Module.pigmento.state().running, 'the chart again');
  assert.strictEqual(await page.$eval('#sound', (b) => b.textContent), 'Sound off');
  assert.deepStrictEqual(page.problems, []);
  await page.close();

  const blocked = await openPage(site.browser, site.url, {before: () => {
    const get = Storage.prototype.getItem, set = Storage.prototype.setItem;
    Storage.prototype.getItem = function(key) {
      if (key === 'pigmento.sound') throw new DOMException('blocked', 'SecurityError');
      return get.apply(this, arguments);
    };
    Storage.prototype.setItem = function(key) {
      if (key === 'pigmento.sound') throw new DOMException('blocked', 'SecurityError');
      return set.apply(this, arguments);
    };
  }});
  assert.strictEqual(await blocked.$eval('#sound', (b) => b.textContent), 'Sound on');
  await blocked.click('#sound');
  assert.strictEqual(await blocked.$eval('#sound', (b) => b.textContent), 'Sound off');
  assert.deepStrictEqual(blocked.problems, []);
  await blocked.close();
});
