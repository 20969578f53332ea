// Runs a batch file in DOSBox-X (the WebAssembly build of the npm package
// "emulators") under node, with keys pressed at given moments, and copies
// drive C: back to a host folder afterwards. Driven by
// test_dosbox_x_breaks.py.
//
//   node dosbox_x_session.js PLAN.json
//
// The package's JSPI build, not its Asyncify one: Asyncify cannot suspend
// the emulator inside DOS's break check (a function with C++ exception
// handling, left uninstrumented), so when the emulator yields to node
// while DOS echoes ^C or calls INT 23h, it traps ("RuntimeError:
// unreachable"). JSPI suspends the whole WebAssembly stack: it needs a node
// with WebAssembly.Suspending (24 or later).
//
// PLAN: {"modules": node_modules folder holding "emulators",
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
// After the batch's lines the session echoes an end mark to the console,
// then copies drive C:. Exit status 0, or 3 when timeout_ms ran out (the
// folder then holds what there was), 4 when the emulator crashed.
"use strict";
const fs = require("fs");
const path = require("path");

const plan = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
require(path.join(plan.modules, "emulators"));
const emulators = globalThis.emulators;
emulators.pathPrefix = path.join(plan.modules, "emulators", "dist") + path.sep;

// GLFW key codes, which the package takes.
const Keys = { esc: 256, enter: 257, pause: 284, ctrl: 341 };
const conf = ["[sdl]", "autolock=false", "[cpu]", "cycles=max", "[dos]", "keyboardlayout=none",
  "[autoexec]", "mount c .", "c:", "T.BAT", ""].join("\n");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const EndMark = "PIGMENTO-SESSION-END";

let console_text = "";

async function main() {
  const deadline = Date.now() + plan.timeout_ms;
  const init = Object.entries(plan.files).map(([name, file]) => ({
    // A copy: Buffers share a pool that the package would read whole.
    path: name, contents: new Uint8Array(fs.readFileSync(file)),
  }));
  const batch = [...plan.batch, `ECHO ${EndMark}`];
  init.push({ path: "T.BAT", contents: new Uint8Array(Buffer.from(batch.join("\r\n") + "\r\n", "latin1")) });
  init.push({ dosboxConf: conf, jsdosConf: { version: "8" } });
  const ci = await emulators.dosboxXJspiDirect(init);

  let frame = null, frames = 0;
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
  for (const step of plan.steps) {
    if (!ok) break;
    process.stderr.write(`step ${JSON.stringify(step)} at frame ${frames}\n`);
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

  // The batch's files are closed once its last line echoes the mark.
  if (ok) ok = await until(() => console_text.includes(EndMark + "\r\n"));
  fs.mkdirSync(plan.out, { recursive: true });
  const names = (await ci.fsTree()).nodes.filter((n) => n.nodes === null).map((n) => n.name);
  for (const name of names) {
    fs.writeFileSync(path.join(plan.out, name), await ci.fsReadFile(name));
  }
  fs.writeFileSync(path.join(plan.out, "console.log"), console_text);
  await ci.exit();
  return ok ? 0 : 3;
}

// A trap inside the emulator surfaces in one of its own timer callbacks:
// exit status 4, with where the batch was.
process.on("uncaughtException", (error) => {
  console.error(`the emulator crashed: ${error.stack}; console so far: ${JSON.stringify(console_text.slice(-300))}`);
  process.exit(4);
});

main().then((status) => process.exit(status), (error) => {
  console.error(error);
  process.exit(1);
});
