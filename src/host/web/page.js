// The page around the emulated PC (included in pigmento.js ahead of the
// program, after its parts: notices.js, storage.js, files.js, share.js,
// save_theme.js,
// and before those that build on it: layout.js, keys_row.js, touch.js,
// sound.js, leave.js):
// the canvas, the keyboard and the mouse, the machine kept in the browser,
// the command line, drive C:'s files and the settings to take elsewhere.
// The program calls in through Module.pigmento (page.cpp).
(function() {
  'use strict';
  var STORE_KEY = 'pigmento.machine', SETTINGS_KEY = 'pigmento.settings';
  var params = new URLSearchParams(location.search);
  var stepped = params.get('clock') === 'stepped';

  var P = Module.pigmento = {
    wake: null,
    sleeps: 0,
    firstDrawMs: null,
    draws: 0,
    drawLog: [],
    lastRun: null,
    pending: 0,
    running: false,
  };
  var canvas = P.canvas = document.getElementById('screen');
  // desynchronized: the canvas's updates reach the screen without a frame
  // of the whole page each (the chart changes 30 times a second).
  var context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  var desynchronized = !!(context.getContextAttributes && context.getContextAttributes().desynchronized);
  var statusLine = document.getElementById('status');
  var output = document.getElementById('output');
  var stdoutBytes = [];

  // ---- the picture ------------------------------------------------------
  var dirty = null, framePointer = 0, frameWidth = 0, frameHeight = 0, frameRequested = false, image = null, imagePointer = 0;
  P.present = function(pointer, width, height, x, y, w, h) {
    framePointer = pointer;
    frameWidth = width;
    frameHeight = height;
    if (dirty === null) dirty = {x0: x, y0: y, x1: x + w, y1: y + h};
    else {
      dirty.x0 = Math.min(dirty.x0, x); dirty.y0 = Math.min(dirty.y0, y);
      dirty.x1 = Math.max(dirty.x1, x + w); dirty.y1 = Math.max(dirty.y1, y + h);
    }
    if (desynchronized) draw();
    else if (!frameRequested) {
      frameRequested = true;
      requestAnimationFrame(draw);
    }
  };
  function draw() {
    frameRequested = false;
    if (dirty === null) return;
    // A view of the program's picture (made again each time: its memory may
    // have grown since), of which only the changed rectangle is put.
    if (image === null || image.data.buffer !== HEAPU8.buffer || imagePointer !== framePointer || image.width !== frameWidth) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, framePointer, frameWidth * frameHeight * 4), frameWidth, frameHeight);
      imagePointer = framePointer;
    }
    context.putImageData(image, 0, 0, dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
    dirty = null;
    if (P.firstDrawMs === null) {
      P.firstDrawMs = performance.now();
      dispatchEvent(new Event('pigmento-first-frame'));
    }
    // When the first pictures came and where their display started (for
    // the budgets' benchmark: the title page's first frame).
    if (P.drawLog.length < 100) P.drawLog.push({ms: performance.now(), scan_line: call('pigmento_scan_line')});
    P.draws++;
  }
  // ---- calls into the program --------------------------------------------
  // Straight calls of the exported functions: the program sleeps
  // (Asyncify) while the page runs, and ccall would take these calls for
  // part of that sleep. Until the program has started (P.ready) there is
  // nothing to call: the page's events and questions before then get 0.
  var started = false;
  function call(name) {
    if (!started) return 0;
    var args = Array.prototype.slice.call(arguments, 1), buffers = [];
    try {
      args = args.map(function(a) {
        if (typeof a !== 'string') return a;
        var size = lengthBytesUTF8(a) + 1, p = _malloc(size);
        stringToUTF8(a, p, size);
        buffers.push(p);
        return p;
      });
      return Module['_' + name].apply(null, args);
    } finally {
      buffers.forEach(function(p) { _free(p); });
    }
  }

  // ---- what the program holds ---------------------------------------------
  // A chart runs with colours it has not kept (leave.js asks first).
  P.chartChanged = function() { return call('pigmento_chart_changed') === 1; };
  P.state = function() { return started ? JSON.parse(UTF8ToString(call('pigmento_state'))) : {running: false}; };

  // ---- the keyboard ---------------------------------------------------------
  // The event goes to the program as the browser reports it (key, code,
  // modifiers); the program's side (host/web/keys.cpp) knows what the PC's
  // keyboard gives for it, and whether it gives anything.
  // Modifiers held other than on the keyboard (the on-screen key row's
  // sticky Alt and Ctrl, keys_row.js), for the next key only.
  P.heldModifiers = function() { return 0; };
  P.heldModifiersUsed = function() {};
  // A key (KeyboardEvent.key and .code, modifier bits 1 Shift, 2 Ctrl,
  // 4 Alt) to the program; whether the PC has a keystroke for it.
  P.key = function(key, code, modifiers) {
    var held = P.heldModifiers();
    var taken = call('pigmento_key_event', key, code, modifiers | held) !== 0;
    if (taken && held) P.heldModifiersUsed();
    return taken;
  };
  canvas.addEventListener('keydown', function(e) {
    var taken = P.key(e.key, e.code, (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0));
    // Alt with a key is the PC's, also where its keyboard gives nothing
    // for it (Alt+Left): not the browser's Back or Forward.
    if (taken || (e.altKey && !e.ctrlKey)) e.preventDefault();
  });
  // The page's own meaning of the keys the PC takes stays off while the
  // canvas has the focus (Alt opens no menu, Tab stays, F5 reloads not).
  canvas.addEventListener('keyup', function(e) { if (e.key === 'Alt' || e.key === 'F10') e.preventDefault(); });

  // ---- the mouse --------------------------------------------------------------
  // The pointer at a point of the page (client coordinates) with the
  // buttons held (bit 0 left, bit 1 right): the program finds the cell.
  P.pointAt = function(clientX, clientY, held) {
    var rect = canvas.getBoundingClientRect();
    call('pigmento_pointer_at', (clientX - rect.left) * canvas.width / rect.width,
         (clientY - rect.top) * canvas.height / rect.height, held);
  };
  var buttons = 0;
  function pointerAt(e) { P.pointAt(e.clientX, e.clientY, buttons); }
  canvas.addEventListener('mousedown', function(e) {
    canvas.focus();
    buttons = e.buttons & 3;
    pointerAt(e);
    e.preventDefault();
  });
  canvas.addEventListener('mouseup', function(e) { buttons = e.buttons & 3; pointerAt(e); });
  canvas.addEventListener('mousemove', function(e) { buttons = e.buttons & 3; pointerAt(e); });
  canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });

  // ---- runs -------------------------------------------------------------------
  function timeOfDay() {
    var d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 100 + Math.floor(d.getMilliseconds() / 10);
  }
  function run(commandLine, parameters) {
    if (!started) return;  // the program's start runs the chart
    stdoutBytes = [];
    output.textContent = '';
    // Each request ends with one summary, a run it stopped included.
    P.pending++;
    P.running = true;
    P.lastRequestCommandLine = commandLine;
    statusLine.textContent = commandLine ? 'PIGMENTO ' + parameters : 'The colour chart: the keyboard and the mouse go to the PC.';
    var machine = P.keptMachine();
    runMachine = machine;
    call('pigmento_run', commandLine ? 1 : 0, stepped ? 1 : 0, machine, parameters, stepped ? -1 : timeOfDay());
    if (!commandLine) canvas.focus();
  }
  var runMachine = '';  // the kept machine the last run was given
  P.keptMachine = function() { return PigmentoStorage.get(STORE_KEY) || ''; };
  P.runChart = function() { run(false, ''); };
  P.runCommand = function(parameters) { run(true, parameters); };
  P.openGate = function(us) { call('pigmento_open_gate', us); };

  // Standard output as it comes, shown as text: code page 437, the ANSI
  // driver's escape sequences left out.
  P.stdout = function(bytes) {
    for (var i = 0; i < bytes.length; i++) stdoutBytes.push(bytes[i]);
  };
  function shownOutput(text) { return text.replace(/\x1b\[[0-9;?]*[A-Za-z]/g, ''); }

  // The kept machine file cannot be read: it is set aside, never lost,
  // and a freshly booted PC runs.
  P.machineRefused = function(why) {
    PigmentoStorage.setAside({from: STORE_KEY, what: 'The kept PC', why: why + '; a freshly booted PC runs',
                              text: runMachine});
  };

  function sentence(text) { return text.charAt(0).toUpperCase() + text.slice(1) + '.'; }

  // The PC as the run left it, for the next run and the next visit.
  function keepMachine(summary) {
    var refusal = PigmentoStorage.set(STORE_KEY, JSON.stringify(summary.machine));
    if (refusal === null) PigmentoNotices.takeId('machine-unkept');
    else PigmentoNotices.say('The browser would not keep the PC (' + refusal + '). What it kept before stays as ' +
                             'it was; this page goes on from the PC as it is now.', {id: 'machine-unkept'});
  }

  var afterRun = null;  // what to do once the run asked for has ended
  P.runEnded = function(summary) {
    P.pending--;
    P.running = P.pending > 0;
    if (P.running && summary.end === 'interrupted') return;  // for the run asked for since
    P.lastRun = summary;
    if (summary.machine) keepMachine(summary);
    if (summary.settings) {
      PigmentoShare.show(summary.settings);
      PigmentoStorage.set(SETTINGS_KEY, summary.settings);  // refused: the line of what was kept before stays
    }
    var said = (summary.messages || []).map(sentence);
    if (summary.end === 'refused') said = ['Not run: ' + (summary.messages || []).join('; ') + '.'];
    else if (summary.end === 'exit') said.push('The program ended with status ' + summary.exit_status + '.');
    if (summary.notice) said.push(sentence(summary.notice));
    statusLine.textContent = said.join(' ');
    if (summary.stdout !== undefined) output.textContent = shownOutput(summary.stdout);
    if (afterRun !== null && !P.running) {
      var next = afterRun;
      afterRun = null;
      next();
    }
  };

  // ---- drive C: and the settings ------------------------------------------------
  // Drive C:'s files, [{name, size, read_only, data}], in the order of
  // their names.
  function driveFiles() {
    return JSON.parse(UTF8ToString(call('pigmento_drive_list'))).map(function(file) {
      var p = call('pigmento_drive_file', file.name);
      file.data = HEAPU8.slice(p, p + file.size);
      return file;
    });
  }
  PigmentoFiles.attach({
    files: driveFiles,
    file: function(name) { return driveFiles().find(function(f) { return f.name === name; }) || null; },
    put: function(name, bytes, readOnly) {
      var p = _malloc(Math.max(1, bytes.length));
      HEAPU8.set(bytes, p);
      var done = call('pigmento_drive_put', name, p, bytes.length, readOnly ? 1 : 0);
      _free(p);
      return done === 1;
    },
    remove: function(name) { return call('pigmento_drive_remove', name) === 1; },
    nameFor: function(name) { return UTF8ToString(call('pigmento_drive_name_for', name)); },
  });
  P.driveChanged = PigmentoFiles.changed;
  // The bytes of drive C:'s file `name` now, or null (for the tests, as state()).
  P.driveFile = function(name) {
    var file = driveFiles().find(function(f) { return f.name === name; });
    return file ? file.data : null;
  };
  // A download of something the page makes (text or bytes), which leaves
  // the keyboard where it was.
  P.download = PigmentoFiles.download;
  PigmentoShare.attach();

  // Settings a link carries: applied on the command line, then the chart.
  function applyShared() {
    var shared = PigmentoShare.takeFromAddress();
    if (shared === null) return false;
    afterRun = P.runChart;
    P.runCommand(shared);
    return true;
  }
  addEventListener('hashchange', function() { if (started) applyShared(); });

  // ---- the controls -----------------------------------------------------------
  document.getElementById('chart').addEventListener('click', function() { P.runChart(); });
  document.getElementById('afresh').addEventListener('click', function() {
    PigmentoStorage.remove(STORE_KEY);
    PigmentoStorage.remove(SETTINGS_KEY);
    call('pigmento_drive_clear');
    P.runChart();
  });
  document.getElementById('command-line').addEventListener('submit', function(e) {
    e.preventDefault();
    var parameters = document.getElementById('command').value;
    // An empty line is the chart (PIGMENTO alone): the one running takes
    // the keyboard, or it starts.
    if (parameters.trim() === '') {
      if (P.running && !P.lastRequestCommandLine) canvas.focus();
      else P.runChart();
      return;
    }
    P.runCommand(parameters);
  });

  P.ready = function() {
    started = true;
    var geometry = JSON.parse(UTF8ToString(call('pigmento_geometry')));
    canvas.width = geometry.width;
    canvas.height = geometry.height;
    dispatchEvent(new Event('pigmento-geometry'));  // the layout (layout.js) follows it
    PigmentoStorage.tellAsides();
    PigmentoFiles.restore();
    PigmentoTheme.attach(call, P.keptMachine);
    // The line of the kept PC, until a run gives its own.
    var settings = PigmentoStorage.get(SETTINGS_KEY);
    if (settings !== null && P.keptMachine() !== '') PigmentoShare.show(settings);
    if (!applyShared()) P.runChart();
  };
})();
