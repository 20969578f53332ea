// Touch on the canvas (included in pigmento.js after page.js): a tap is a
// click of the left button on the cell under the finger, a long press
// (held still for half a second) one of the right button, released when
// the finger lifts. A finger that moves off before then clicks nothing.
(function() {
  'use strict';
  var P = Module.pigmento;
  var canvas = P.canvas;
  var LONG_PRESS_MS = 500, STILL_PX = 12;
  var LEFT = 1, RIGHT = 2;
  var touch = null;  // {id, x0, y0, x, y, timer, long, moved}
  P.touch = {longPresses: 0};

  function find(list) {
    for (var i = 0; i < list.length; i++) if (touch && list[i].identifier === touch.id) return list[i];
    return null;
  }
  canvas.addEventListener('touchstart', function(e) {
    e.preventDefault();  // no mouse events made up after it, no scrolling, no zoom
    canvas.focus();
    if (touch !== null) return;  // one finger at a time
    var t = e.changedTouches[0];
    touch = {id: t.identifier, x0: t.clientX, y0: t.clientY, x: t.clientX, y: t.clientY, long: false, moved: false};
    var mine = touch;
    touch.timer = setTimeout(function() {
      if (touch !== mine || mine.moved) return;
      mine.long = true;
      P.touch.longPresses++;
      P.pointAt(mine.x, mine.y, RIGHT);
    }, LONG_PRESS_MS);
  }, {passive: false});
  canvas.addEventListener('touchmove', function(e) {
    var t = find(e.changedTouches);
    if (t === null) return;
    e.preventDefault();
    touch.x = t.clientX;
    touch.y = t.clientY;
    if (Math.hypot(touch.x - touch.x0, touch.y - touch.y0) > STILL_PX) touch.moved = true;
    if (touch.long) P.pointAt(touch.x, touch.y, RIGHT);
  }, {passive: false});
  function end(e, cancelled) {
    var t = find(e.changedTouches);
    if (t === null) return;
    e.preventDefault();
    clearTimeout(touch.timer);
    if (touch.long) {
      P.pointAt(t.clientX, t.clientY, 0);
    } else if (!touch.moved && !cancelled) {
      P.pointAt(t.clientX, t.clientY, LEFT);
      P.pointAt(t.clientX, t.clientY, 0);
    }
    touch = null;
  }
  canvas.addEventListener('touchend', function(e) { end(e, false); }, {passive: false});
  canvas.addEventListener('touchcancel', function(e) { end(e, true); }, {passive: false});
})();
