// The web tests' and benchmarks' common parts: the page's folder served
// over http on a port the system picks, and a headless Chromium driven by
// puppeteer-core with a profile of its own.
'use strict';
const {spawn} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

// Serves `folder` with python3 -m http.server on 127.0.0.1 and a free port
// (port 0: the system picks, the server says which). Resolves to
// {url, close}.
function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder],
                         {stdio: ['ignore', 'pipe', 'pipe']});
    let said = '';
    const onData = (chunk) => {
      said += chunk;
      const m = /port (\d+)/.exec(said);
      if (m && Number(m[1]) > 0) {
        server.stdout.off('data', onData);
        resolve({url: `http://127.0.0.1:${m[1]}/`, close: () => server.kill()});
      }
    };
    server.stdout.on('data', onData);
    server.stderr.on('data', () => {});  // the request log
    server.on('exit', (code) => reject(new Error(`the web server ended (${code}): ${said}`)));
    server.on('error', reject);
  });
}

// Headless Chromium with a fresh profile; `--no-sandbox` only as root, where
// Chromium's sandbox cannot start.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pigmento-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: process.env.PIGMENTO_CHROMIUM || '/usr/bin/chromium',
                                          headless: true, args, userDataDir: profile});
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  };
  return {browser, profile, close};
}

// The site folder: the web build's, given by the test's command line.
function siteFolder() {
  const folder = process.env.PIGMENTO_SITE;
  if (!folder || !fs.existsSync(path.join(folder, 'index.html')))
    throw new Error(`PIGMENTO_SITE (${folder}) is not the web build's site folder`);
  return folder;
}

// Waits until `predicate(state)` holds for the page's PC state, polling in
// the page at each animation frame; `what` names the wait in the error.
async function waitForState(page, predicate, what, timeoutMs = 30000) {
  try {
    await page.waitForFunction(predicate, {timeout: timeoutMs, polling: 'raf'});
  } catch (e) {
    const state = await page.evaluate(() => Module.pigmento && Module.pigmento.state && Module.pigmento.state());
    throw new Error(`waiting for ${what}: ${e.message}\nstate: ${JSON.stringify(state && {...state, screen: undefined})}`);
  }
}

module.exports = {serve, launch, siteFolder, waitForState};
