// The page around the emulated PC (included in pigmento.js ahead of the
// program): the canvas, the keyboard and the mouse, the machine kept in
// localStorage, the command line, and the files on drive C: as downloads.
// The program calls in through Module.pigmento (page.cpp).
(function() {
  'use strict';
  var STORE_KEY = 'pigmento.machine', DRIVE_KEY = 'pigmento.drive';
  var WIDTH = 672, HEIGHT = 432, BORDER = 16;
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
  var canvas = document.getElementById('screen');
  // desynchronized: the canvas's updates reach the screen without a frame
  // of the whole page each (the chart changes 30 times a second).
  var context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  var desynchronized = !!(context.getContextAttributes && context.getContextAttributes().desynchronized);
  var statusLine = document.getElementById('status');
  var output = document.getElementById('output');
  var fileList = document.getElementById('files');
  var stdoutBytes = [];

  // ---- the picture ------------------------------------------------------
  var dirty = null, framePointer = 0, frameRequested = false, image = null, imagePointer = 0;
  P.present = function(pointer, width, height, x, y, w, h) {
    framePointer = pointer;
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
    if (image === null || image.data.buffer !== HEAPU8.buffer || imagePointer !== framePointer) {
      image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, framePointer, WIDTH * HEIGHT * 4), WIDTH, HEIGHT);
      imagePointer = framePointer;
    }
    context.putImageData(image, 0, 0, dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
    dirty = null;
    if (P.firstDrawMs === null) P.firstDrawMs = performance.now();
    // When the first pictures came and where their display started (for
    // the budgets' benchmark: the title page's first frame).
    if (P.drawLog.length < 100) P.drawLog.push({ms: performance.now(), scan_line: call('pigmento_scan_line')});
    P.draws++;
  }
  // Whole steps only, so that every PC pixel is a square of screen pixels.
  function fit() {
    var scale = Math.max(1, Math.floor(Math.min((innerWidth - 24) / WIDTH, (innerHeight - 200) / HEIGHT)));
    canvas.style.width = WIDTH * scale + 'px';
    canvas.style.height = HEIGHT * scale + 'px';
    P.scale = scale;
  }
  addEventListener('resize', fit);
  fit();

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
  P.state = function() { return started ? JSON.parse(UTF8ToString(call('pigmento_state'))) : {running: false}; };

  // ---- the keyboard ---------------------------------------------------------
  // The event goes to the program as the browser reports it (key, code,
  // modifiers); the program's side (host/web/keys.cpp) knows what the PC's
  // keyboard gives for it, and whether it gives anything.
  canvas.addEventListener('keydown', function(e) {
    var modifiers = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
    if (call('pigmento_key_event', e.key, e.code, modifiers)) e.preventDefault();
  });
  // The page's own meaning of the keys the PC takes stays off while the
  // canvas has the focus (Alt opens no menu, Tab stays, F5 reloads not).
  canvas.addEventListener('keyup', function(e) { if (e.key === 'Alt' || e.key === 'F10') e.preventDefault(); });

  // ---- the mouse --------------------------------------------------------------
  var buttons = 0;
  function pointerAt(e) {
    var rect = canvas.getBoundingClientRect();
    var x = (e.clientX - rect.left) * WIDTH / rect.width - BORDER;
    var y = (e.clientY - rect.top) * HEIGHT / rect.height - BORDER;
    var rows = call('pigmento_rows');
    var column = Math.min(79, Math.max(0, Math.floor(x / 8)));
    var row = Math.min(rows - 1, Math.max(0, Math.floor(y / (400 / rows))));
    call('pigmento_pointer', column, row, buttons);
  }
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
    statusLine.textContent = commandLine ? 'PIGMENTO ' + parameters : 'The colour chart: the keyboard and the mouse go to the PC.';
    var machine = P.keptMachine();
    call('pigmento_run', commandLine ? 1 : 0, stepped ? 1 : 0, machine, parameters, stepped ? -1 : timeOfDay());
    if (!commandLine) canvas.focus();
  }
  P.keptMachine = function() { return localStorage.getItem(STORE_KEY) || ''; };
  P.runChart = function() { run(false, ''); };
  P.runCommand = function(parameters) { run(true, parameters); };
  P.openGate = function(us) { call('pigmento_open_gate', us); };

  // Standard output as it comes, shown as text: code page 437, the ANSI
  // driver's escape sequences left out.
  P.stdout = function(bytes) {
    for (var i = 0; i < bytes.length; i++) stdoutBytes.push(bytes[i]);
  };
  function shownOutput(text) { return text.replace(/\x1b\[[0-9;?]*[A-Za-z]/g, ''); }

  P.notice = function(text) { statusLine.textContent = text + '.'; };

  P.runEnded = function(summary) {
    P.pending--;
    P.running = P.pending > 0;
    if (P.running && summary.end === 'stopped') return;  // for the run asked for since
    P.lastRun = summary;
    if (summary.machine) {
      try { localStorage.setItem(STORE_KEY, JSON.stringify(summary.machine)); }
      catch (e) { summary.notice = 'the browser would not keep the PC: ' + e.message; }
    }
    var text = summary.end === 'exit' ? 'The program ended with status ' + summary.exit_status + '.'
             : summary.end === 'refused' ? 'Not run: ' + summary.message + '.'
             : summary.end === 'stopped' ? 'The run was stopped.'
             : summary.message ? summary.message + '.' : 'The run ended (' + summary.end + ').';
    if (summary.notice) text += ' ' + summary.notice.charAt(0).toUpperCase() + summary.notice.slice(1) + '.';
    statusLine.textContent = text;
    if (summary.stdout !== undefined) output.textContent = shownOutput(summary.stdout);
  };

  // ---- drive C: ---------------------------------------------------------------
  // The program's drive (host/web/page_drive.h) holds the files; the page
  // lists them, offers each as a download and keeps them in localStorage
  // (base64) beside the machine file.
  function driveFiles() {
    return JSON.parse(UTF8ToString(call('pigmento_drive_list'))).map(function(file) {
      var p = call('pigmento_drive_file', file.name);
      file.data = HEAPU8.slice(p, p + file.size);
      return file;
    });
  }
  function toBase64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }
  function fromBase64(text) {
    var binary = atob(text), bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  function keepFiles(files) {
    try {
      if (files.length === 0) localStorage.removeItem(DRIVE_KEY);
      else localStorage.setItem(DRIVE_KEY, JSON.stringify(files.map(function(f) {
        return {name: f.name, read_only: f.read_only, data: toBase64(f.data)};
      })));
    } catch (e) {
      statusLine.textContent += ' The browser would not keep the files on drive C: (' + e.message + ').';
    }
  }
  // The files kept by the last visit, back on the drive.
  function restoreFiles() {
    var kept;
    try { kept = JSON.parse(localStorage.getItem(DRIVE_KEY) || '[]'); } catch (e) { kept = null; }
    if (!Array.isArray(kept)) kept = [];
    var refused = [];
    kept.forEach(function(f) {
      var bytes;
      try { bytes = fromBase64(String(f.data)); } catch (e) { refused.push(String(f.name)); return; }
      var p = _malloc(Math.max(1, bytes.length));
      HEAPU8.set(bytes, p);
      if (!call('pigmento_drive_put', String(f.name), p, bytes.length, f.read_only ? 1 : 0)) refused.push(String(f.name));
      _free(p);
    });
    if (refused.length) P.notice('Drive C: could not take back ' + refused.join(', '));
  }

  // One list entry a file, kept while the file is there, so that a link
  // stays what it was while the list follows the drive.
  var entries = new Map();
  function sameBytes(a, b) {
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
    return true;
  }
  function listFiles(files) {
    var seen = new Set();
    files.forEach(function(file) {
      seen.add(file.name);
      var entry = entries.get(file.name);
      if (!entry) {
        entry = {item: document.createElement('li'), link: document.createElement('a'),
                 size: document.createTextNode(''), data: null, url: null};
        entry.link.download = file.name;
        entry.link.textContent = 'C:\\' + file.name;
        entry.item.appendChild(entry.link);
        entry.item.appendChild(entry.size);
        fileList.appendChild(entry.item);
        entries.set(file.name, entry);
      }
      if (entry.data !== null && sameBytes(entry.data, file.data)) return;
      if (entry.url !== null) URL.revokeObjectURL(entry.url);
      entry.data = file.data;
      entry.url = URL.createObjectURL(new Blob([file.data], {type: 'application/octet-stream'}));
      entry.link.href = entry.url;
      entry.size.textContent = ' (' + file.data.length + ' bytes' + (file.read_only ? ', read-only' : '') + ')';
    });
    entries.forEach(function(entry, name) {
      if (seen.has(name)) return;
      URL.revokeObjectURL(entry.url);
      entry.item.remove();
      entries.delete(name);
    });
  }
  // The drive tells of each change while the program runs: the list and
  // the storage follow once the program has given the page back.
  var driveTimer = null;
  P.driveChanged = function() {
    if (driveTimer !== null) return;
    driveTimer = setTimeout(function() {
      driveTimer = null;
      var files = driveFiles();
      listFiles(files);
      keepFiles(files);
    }, 0);
  };

  // ---- the controls -----------------------------------------------------------
  document.getElementById('chart').addEventListener('click', function() { P.runChart(); });
  document.getElementById('afresh').addEventListener('click', function() {
    localStorage.removeItem(STORE_KEY);
    call('pigmento_drive_clear');
    P.runChart();
  });
  document.getElementById('command-line').addEventListener('submit', function(e) {
    e.preventDefault();
    P.runCommand(document.getElementById('command').value);
  });

  P.ready = function() {
    started = true;
    restoreFiles();
    P.runChart();
  };
})();
