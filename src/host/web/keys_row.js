// The PC's keys as buttons under the canvas (included in pigmento.js after
// page.js): the keys a touch screen's keyboard lacks, with Alt and Ctrl
// sticky (held for the next key, from the row or a keyboard), and a button
// that brings up the system's keyboard for letters and digits. Shown at
// the start on a touch screen, and by the Keys button anywhere. The row
// takes room of its own under the canvas, never over it (layout.js).
(function() {
  'use strict';
  var P = Module.pigmento;
  var row = document.getElementById('key-row');
  var toggle = document.getElementById('keys-toggle');
  var CTRL = 2, ALT = 4;
  // [label, KeyboardEvent.key, .code]
  var KEYS = [['Esc', 'Escape', 'Escape'], ['Enter', 'Enter', 'Enter'], ['Tab', 'Tab', 'Tab'],
              ['\u2190', 'ArrowLeft', 'ArrowLeft'], ['\u2192', 'ArrowRight', 'ArrowRight'],
              ['\u2191', 'ArrowUp', 'ArrowUp'], ['\u2193', 'ArrowDown', 'ArrowDown'],
              ['PgUp', 'PageUp', 'PageUp'], ['PgDn', 'PageDown', 'PageDown'], ['Home', 'Home', 'Home'],
              ['End', 'End', 'End'], ['Ins', 'Insert', 'Insert'], ['Del', 'Delete', 'Delete']];
  for (var f = 1; f <= 12; ++f) KEYS.push(['F' + f, 'F' + f, 'F' + f]);

  var held = 0;
  var sticky = {};
  function showHeld() {
    sticky[CTRL].setAttribute('aria-pressed', String((held & CTRL) !== 0));
    sticky[ALT].setAttribute('aria-pressed', String((held & ALT) !== 0));
  }
  P.heldModifiers = function() { return held; };
  P.heldModifiersUsed = function() {
    held = 0;
    showHeld();
  };

  function button(label, title, onPress) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = label;
    if (title) b.title = title;
    // The button takes no focus: the keyboard stays where it was (the
    // canvas, or the system keyboard's box).
    b.addEventListener('mousedown', function(e) { e.preventDefault(); });
    b.addEventListener('click', onPress);
    row.appendChild(b);
    return b;
  }
  KEYS.forEach(function(k) {
    var b = button(k[0], null, function() { P.key(k[1], k[2], 0); });
    b.dataset.key = k[1];
  });
  [[CTRL, 'Ctrl'], [ALT, 'Alt']].forEach(function(m) {
    sticky[m[0]] = button(m[1], m[1] + ' with the next key', function() {
      held ^= m[0];
      showHeld();
    });
    sticky[m[0]].dataset.key = m[1];
    sticky[m[0]].setAttribute('aria-pressed', 'false');
  });

  // The system's keyboard (a touch screen's) types into a box off the
  // page, whose characters go to the PC; a letter with the sticky Ctrl or
  // Alt goes by its key's place, as from a real keyboard.
  var box = document.createElement('input');
  box.id = 'type-box';
  box.setAttribute('autocomplete', 'off');
  box.setAttribute('autocapitalize', 'off');
  box.setAttribute('aria-label', 'Typing for the PC');
  row.appendChild(box);
  function typed(ch) {
    var code = /^[a-z]$/i.test(ch) ? 'Key' + ch.toUpperCase() : '';
    P.key(ch, code, 0);
  }
  box.addEventListener('keydown', function(e) {
    // Keys the system keyboard reports by name (Enter, Backspace, a
    // hardware keyboard's); the others come as text below.
    if (e.key === 'Unidentified' || e.key === 'Process' || e.isComposing) return;
    if (P.key(e.key, e.code, (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0))) e.preventDefault();
  });
  box.addEventListener('input', function() {
    Array.from(box.value).forEach(typed);
    box.value = '';
  });
  var typeButton = button('abc', 'Letters and digits from the system keyboard', function() { box.focus(); });
  typeButton.dataset.key = 'type';

  function show(on) {
    row.hidden = !on;
    toggle.setAttribute('aria-pressed', String(on));
    dispatchEvent(new Event('pigmento-layout'));
  }
  toggle.addEventListener('click', function() { show(row.hidden); });
  var touchScreen = (navigator.maxTouchPoints || 0) > 0 || matchMedia('(pointer: coarse)').matches;
  show(touchScreen);
})();
