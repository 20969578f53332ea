// The canvas's size on the page (included in pigmento.js after page.js):
// the largest that fits the window beside what must stay in view (the
// on-screen key row, the bar under the canvas, the list of keys where the
// window is wide enough for it beside the canvas), counted in device
// pixels. A whole number of device pixels per PC pixel where that loses
// little of the size, so that every PC pixel is an even square; otherwise
// the exact fit, drawn pixelated (nearest neighbour) at one device pixel
// or more a PC pixel and smoothly below (where nearest would drop whole
// scan lines of the glyphs). The full-screen button puts the canvas and
// its key row on the whole screen.
(function() {
  'use strict';
  var P = Module.pigmento;
  var canvas = P.canvas;
  var stage = document.getElementById('stage');
  var keyRow = document.getElementById('key-row');
  var stageBar = document.getElementById('stage-bar');
  var fullButton = document.getElementById('fullscreen');
  // A whole step is taken when it keeps at least this share of the exact
  // fit's size.
  var WHOLE_STEP_SHARE = 0.9;

  function shown(element) { return element && !element.hidden && element.offsetParent !== null; }
  function outerHeight(element) {
    if (!shown(element)) return 0;
    var style = getComputedStyle(element);
    return element.offsetHeight + parseFloat(style.marginTop) + parseFloat(style.marginBottom);
  }

  var view = document.getElementById('view');
  var LIST_WIDTH = 280, GAP = 16;  // the list of keys beside the canvas, and the room between
  view.style.setProperty('--list-width', LIST_WIDTH + 'px');
  view.style.setProperty('--gap', GAP + 'px');

  function fit() {
    var full = document.fullscreenElement === stage;
    var pad = full ? 0 : 2 * parseFloat(getComputedStyle(view.parentElement).paddingLeft);
    var room = (full ? innerWidth : document.documentElement.clientWidth) - pad;
    // The list of keys stands beside the canvas where that costs the
    // canvas nothing (the window's height bounds it anyway), below the
    // controls otherwise.
    // The height left for the canvas with the stage `width` wide (the key
    // row wraps to the width).
    var heightAt = function(width) {
      stage.style.width = Math.max(0, Math.floor(width)) + 'px';
      var rowGap = parseFloat(getComputedStyle(stage).rowGap) || 0;
      return innerHeight - pad - outerHeight(keyRow) - outerHeight(stageBar) -
             rowGap * ((shown(keyRow) ? 1 : 0) + (shown(stageBar) ? 1 : 0));
    };
    var fitAt = function(width) { return Math.min(width / canvas.width, heightAt(width) / canvas.height); };
    var besideWidth = room - LIST_WIDTH - GAP;
    var beside = !full && besideWidth > 0 && fitAt(besideWidth) >= fitAt(room);
    view.classList.toggle('beside', beside);
    var width = Math.max(0, beside ? besideWidth : room);
    var height = heightAt(width);
    var ratio = devicePixelRatio || 1;
    var exact = Math.max(0.05, Math.min(width * ratio / canvas.width, height * ratio / canvas.height));
    var whole = Math.floor(exact);
    var steps = whole >= 1 && whole >= WHOLE_STEP_SHARE * exact;
    var device = steps ? whole : exact;  // device pixels a PC pixel
    // CSS pixels rounded down to a device pixel, never past the fit.
    canvas.style.width = Math.floor(canvas.width * device) / ratio + 'px';
    canvas.style.height = Math.floor(canvas.height * device) / ratio + 'px';
    canvas.style.imageRendering = device >= 1 ? 'pixelated' : 'auto';
    // Centred, the canvas may start between two device pixels: moved onto
    // the grid (up and left: never out of the window), every PC pixel of a
    // whole step covers whole device pixels.
    canvas.style.transform = '';
    var at = canvas.getBoundingClientRect();
    var dx = (Math.floor(at.left * ratio) - at.left * ratio) / ratio, dy = (Math.floor(at.top * ratio) - at.top * ratio) / ratio;
    if (dx !== 0 || dy !== 0) canvas.style.transform = 'translate(' + dx + 'px, ' + dy + 'px)';
    P.layout = {devicePixels: device, wholeSteps: steps, fullScreen: full};
  }
  P.fit = fit;
  ['resize', 'orientationchange', 'pigmento-geometry', 'pigmento-layout'].forEach(function(name) {
    addEventListener(name, fit);
  });
  document.addEventListener('fullscreenchange', function() {
    var full = document.fullscreenElement === stage;
    fullButton.textContent = full ? 'Leave full screen' : 'Full screen';
    // In full screen Chromium can give the page the keys it keeps
    // otherwise (Esc, Ctrl-W, Ctrl-T...); holding Esc still leaves.
    if (full && navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(function() {});
    fit();
    if (full) canvas.focus();
  });
  if (!stage.requestFullscreen) fullButton.hidden = true;
  fullButton.addEventListener('click', function() {
    if (document.fullscreenElement === stage) document.exitFullscreen();
    else stage.requestFullscreen().catch(function(e) { P.notice('The browser would not go full screen: ' + e.message); });
  });
  // The loading sign stands over the canvas until the first picture.
  addEventListener('pigmento-first-frame', function() { document.getElementById('loading').hidden = true; });
  fit();
})();
