// Runs a batch file in DOSBox-X (the WebAssembly build of the npm package
// "emulators") under node, with keys pressed at given moments, and copies
// drive C: back to a host folder afterwards. Driven by dosbox_x.py.
//
//   node dosbox_x_session.js SPEC.json
//
// SPEC: {"modules": node_modules folder holding "emulators",
//        "files": {"NAME.COM": host path, ...}, "batch": [lines],
//        "steps": [step, ...], "out": host folder, "timeout_ms": bound}
// Steps, in order:
//   {"wait_for": "program"}  until more than half the screen differs from
//                            what it showed when the batch began (the
//                            program under test has set its mode and drawn)
//   {"frames": n}            n more frames of the emulated display (its
//                            own clock, not the host's)
//   {"ctrl_break": true}     Ctrl-Break (Ctrl with Pause)
//   {"key": "esc"|"enter"}   a key pressed and released
// The batch's last line must create DONE.TXT: the session ends when it
// appears. Exit status 0, or 3 when timeout_ms ran out (the folder then
// holds what there was).
"use strict";
const fs = require("fs");
const path = require("path");

const spec = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
require(path.join(spec.modules, "emulators"));
const emulators = globalThis.emulators;
emulators.pathPrefix = path.join(spec.modules, "emulators", "dist") + path.sep;

// GLFW key codes, which the package takes.
const Keys = { esc: 256, enter: 257, pause: 284, ctrl: 341 };
const conf = ["[sdl]", "autolock=false", "[cpu]", "cycles=max", "[dos]", "keyboardlayout=none",
  "[autoexec]", "mount c .", "c:", "T.BAT", ""].join("\n");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
  const deadline = Date.now() + spec.timeout_ms;
  const init = Object.entries(spec.files).map(([name, file]) => ({
    // A copy: Buffers share a pool that the package would read whole.
    path: name, contents: new Uint8Array(fs.readFileSync(file)),
  }));
  init.push({ path: "T.BAT", contents: new Uint8Array(Buffer.from(spec.batch.join("\r\n") + "\r\n", "latin1")) });
  init.push({ dosboxConf: conf, jsdosConf: { version: "8" } });
  const ci = await emulators.dosboxXNode(init);

  let frame = null, frames = 0, console_text = "";
  ci.events().onFrame((rgb, rgba) => { frame = rgb || rgba; frames += 1; });
  ci.events().onStdout((text) => { console_text += text + "\n"; });
  const until = async (done) => {
    while (!done()) {
      if (Date.now() > deadline) return false;
      await sleep(20);
    }
    return true;
  };

  let ok = await until(() => /T\.BAT/.test(console_text) && frame !== null);
  const before = ok ? Uint8Array.from(frame) : null;
  const changed = () => {
    let differ = 0;
    for (let i = 0; i < before.length && i < frame.length; i += 4) if (frame[i] !== before[i]) differ += 1;
    return differ * 4 > before.length / 2;
  };
  for (const step of spec.steps) {
    if (!ok) break;
    if (step.wait_for === "program") {
      ok = await until(changed);
    } else if (step.frames !== undefined) {
      const target = frames + step.frames;
      ok = await until(() => frames >= target);
    } else if (step.ctrl_break) {
      ci.sendKeyEvent(Keys.ctrl, true);
      await sleep(30);
      ci.sendKeyEvent(Keys.pause, true);
      await sleep(30);
      ci.sendKeyEvent(Keys.pause, false);
      await sleep(30);
      ci.sendKeyEvent(Keys.ctrl, false);
    } else if (step.key) {
      ci.simulateKeyPress(Keys[step.key]);
    }
  }

  // fsReadFile takes each file once: the tree says when the batch is done.
  const names = async () => (await ci.fsTree()).nodes.filter((n) => n.nodes === null).map((n) => n.name);
  if (ok) {
    ok = false;
    while (Date.now() < deadline && !(ok = (await names()).includes("DONE.TXT"))) await sleep(100);
  }
  fs.mkdirSync(spec.out, { recursive: true });
  for (const name of await names()) {
    fs.writeFileSync(path.join(spec.out, name), await ci.fsReadFile(name));
  }
  fs.writeFileSync(path.join(spec.out, "console.log"), console_text);
  await ci.exit();
  return ok ? 0 : 3;
}

main().then((status) => process.exit(status), (error) => {
  console.error(error);
  process.exit(1);
});
