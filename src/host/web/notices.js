// What the page has to tell that lasts (part of pigmento.js, ahead of
// page.js): a list of notices under the controls, each in words, with the
// buttons that deal with it (a download, forgetting what it is about). A
// notice stays until a button or the page takes it back; one said under an
// id replaces the last one of that id, so that a thing is said once.
var PigmentoNotices = (function() {
  'use strict';
  var list = null;
  var byId = new Map();

  function container() {
    if (list === null) list = document.getElementById('notices');
    return list;
  }

  // Says `text`; `buttons`: [{label, action(notice)}], an action that
  // returns true takes the notice back. Returns the notice, for take().
  function say(text, options) {
    options = options || {};
    if (options.id !== undefined && byId.has(options.id)) take(byId.get(options.id));
    var item = document.createElement('li');
    item.appendChild(document.createTextNode(text));
    var notice = {item: item, id: options.id};
    (options.buttons || []).forEach(function(b) {
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = b.label;
      // The keyboard stays where it was (with the chart, say).
      button.addEventListener('mousedown', function(e) { e.preventDefault(); });
      button.addEventListener('click', function() { if (b.action(notice) === true) take(notice); });
      item.appendChild(document.createTextNode(' '));
      item.appendChild(button);
    });
    container().appendChild(item);
    if (options.id !== undefined) byId.set(options.id, notice);
    return notice;
  }

  function take(notice) {
    if (!notice) return;
    notice.item.remove();
    if (notice.id !== undefined && byId.get(notice.id) === notice) byId.delete(notice.id);
  }

  // Takes back the notice said under `id`, if there is one.
  function takeId(id) { take(byId.get(id)); }

  return {say: say, take: take, takeId: takeId};
})();
