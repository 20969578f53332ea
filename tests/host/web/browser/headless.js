// The headless host, run beside the page for what the page must equal:
// the native pigmento built with the web build (PIGMENTO_HEADLESS), and the
// PNG screenshots it writes, decoded for a pixel comparison.
'use strict';
const {spawnSync} = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

// Runs `pigmento --headless` on `machine` (an object) with `script` (text)
// and `parameters`, in a folder of its own that is the PC's disk. Returns
// {status, report, png, disk}; a refused run (status 2) {status, stderr}.
function runHeadless({machine = {}, script = '', parameters = [], disk} = {}) {
  const binary = process.env.PIGMENTO_HEADLESS;
  if (!binary || !fs.existsSync(binary)) throw new Error(`PIGMENTO_HEADLESS (${binary}) is not the native pigmento`);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pigmento-headless-'));
  disk = disk || path.join(folder, 'disk');
  fs.mkdirSync(disk, {recursive: true});
  fs.writeFileSync(path.join(folder, 'machine.json'), JSON.stringify({...machine, disk}));
  fs.writeFileSync(path.join(folder, 'script.txt'), script);
  const run = spawnSync(binary, ['--headless', '--machine', path.join(folder, 'machine.json'),
                                 '--input', path.join(folder, 'script.txt'),
                                 '--report', path.join(folder, 'report.json'),
                                 '--screenshot', path.join(folder, 'screen.png'), '--', ...parameters]);
  if (run.error) throw run.error;
  if (run.status === 2) return {status: 2, stderr: run.stderr.toString(), remove: () => fs.rmSync(folder, {recursive: true, force: true})};
  if (!fs.existsSync(path.join(folder, 'report.json')))
    throw new Error(`pigmento --headless wrote no report (status ${run.status}): ${run.stderr}`);
  return {
    status: run.status,
    report: JSON.parse(fs.readFileSync(path.join(folder, 'report.json'), 'utf8')),
    png: decodePng(fs.readFileSync(path.join(folder, 'screen.png'))),
    disk,
    remove: () => fs.rmSync(folder, {recursive: true, force: true}),
  };
}

// An 8-bit RGB or RGBA PNG without interlacing (what libpng's simplified
// writer makes) as {width, height, rgba}.
function decodePng(bytes) {
  if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
  let at = 8, width = 0, height = 0, type = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0) throw new Error('an unexpected PNG form');
    } else if (kind === 'IDAT') {
      data.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const channels = type === 6 ? 4 : 3, stride = width * channels;
  const rgba = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + add) & 255;
    }
    for (let x = 0; x < width; ++x) {
      const o = (y * width + x) * 4;
      rgba[o] = line[x * channels];
      rgba[o + 1] = line[x * channels + 1];
      rgba[o + 2] = line[x * channels + 2];
      rgba[o + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    previous = line;
  }
  return {width, height, rgba};
}

// Runs the Linux command `pigmento PARAMETERS` (the command-line mode, no
// terminal) in a folder of its own, its drive C:, with a machine file of
// its own. Returns {status, stderr, disk, remove}.
function runCommandLine(parameters) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pigmento-command-'));
  const disk = path.join(folder, 'disk');
  fs.mkdirSync(disk);
  const run = spawnSync(process.env.PIGMENTO_HEADLESS, ['--machine', path.join(folder, 'machine.json'), '--', ...parameters],
                        {cwd: disk, stdio: ['ignore', 'pipe', 'pipe']});
  if (run.error) throw run.error;
  return {status: run.status, stderr: run.stderr.toString(), disk,
          remove: () => fs.rmSync(folder, {recursive: true, force: true})};
}

module.exports = {runHeadless, runCommandLine, decodePng};
