// The colours the PC keeps, to take elsewhere (part of pigmento.js, ahead
// of page.js): the settings line that gives them again (as the program's
// save writes it, run in a DOS or Linux shell or on this page's command
// line), and a link to this page that carries the line's parameters in its
// fragment ("#settings=BO+!0+R05+P000,..."), each with a copy button. A page
// opened by such a link applies them on the command line first.
var PigmentoShare = (function() {
  'use strict';
  var FIELD = 'settings=';
  // What a link may carry: the settings line's own forms (colour letters,
  // blink, border, palette), nothing that saves or resets.
  var WORD = /^([A-Ha-h][A-Pa-p]|![01]|[Rr]\d{1,3}|[Pp]\d{1,3}(,\d{1,3}){0,15})$/;

  function copy(text, button) {
    var said = function(word) {
      button.textContent = word;
      setTimeout(function() { button.textContent = button.dataset.label; }, 1500);
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(function() { said('Copied'); },
                                               function() { said('Select and copy it'); });
    } else {
      said('Select and copy it');
    }
  }

  function button(id, text) {
    var b = document.getElementById(id);
    b.dataset.label = b.textContent;
    b.addEventListener('mousedown', function(e) { e.preventDefault(); });
    b.addEventListener('click', function() { copy(text(), b); });
  }

  // The address of this page that applies `parameters`.
  function linkFor(parameters) {
    return location.origin + location.pathname + '#' + FIELD + parameters.split(' ').map(encodeURIComponent).join('+');
  }

  var line = null;

  // The line of the PC kept now ("Pigmento ..."), shown with its link.
  function show(settingsLine) {
    line = settingsLine;
    document.getElementById('settings-line').textContent = line;
    document.getElementById('share-link').href = linkFor(line.replace(/^Pigmento /, ''));
    document.getElementById('settings').hidden = false;
  }

  // The parameters the page's address carries, if they are settings;
  // the address then loses them, so that a reload does not apply them again.
  function takeFromAddress() {
    var fragment = location.hash.replace(/^#/, '');
    if (fragment.indexOf(FIELD) !== 0) return null;
    history.replaceState(null, '', location.pathname + location.search);
    var words = fragment.slice(FIELD.length).split('+').map(function(w) {
      try { return decodeURIComponent(w); } catch (e) { return ''; }
    });
    if (words.length === 0 || words.length > 4 || !words.every(function(w) { return WORD.test(w); })) {
      PigmentoNotices.say('The link carries no settings the page applies: ' + fragment.slice(FIELD.length).slice(0, 120));
      return null;
    }
    return words.join(' ');
  }

  function attach() {
    button('copy-settings', function() { return line; });
    button('copy-share', function() { return document.getElementById('share-link').href; });
    // The link itself opens the page afresh, as another browser would.
  }

  return {attach: attach, show: show, takeFromAddress: takeFromAddress};
})();
