// What the page keeps in the browser (part of pigmento.js, ahead of
// page.js): localStorage, used so that nothing kept is lost.
// - A browser that refuses storage as such (a private window, blocked site
//   data: every use throws SecurityError) leaves the page running without
//   keeping; it says so once, and what the page holds lasts for the visit.
// - A save the browser refuses (its quota) leaves the entry kept before as
//   it was; the caller says so. Until a later save works, this page goes on
//   from what it could not keep, not from the older entry.
// - An entry that cannot be read back is set aside under a key of its own
//   ("pigmento.aside.N": where it was, why, its text), with a lasting notice
//   that offers it as a download; only the user forgets it.
var PigmentoStorage = (function() {
  'use strict';
  var ASIDE = 'pigmento.aside.';
  var local = null, blockedBy = null;
  var memory = new Map();   // every value this page read or wrote: the visit's copy
  var unkept = new Set();   // keys whose last save the browser refused

  // Words for what the browser threw.
  function describe(e) {
    if (e && (e.name === 'QuotaExceededError' || e.code === 22)) return 'its storage for this site is full';
    return (e && e.name ? e.name : 'an error') + (e && e.message ? ': ' + e.message : '');
  }
  function refusesStorage(e) { return e && e.name === 'SecurityError'; }

  function block(e) {
    if (blockedBy !== null) return;
    blockedBy = e;
    local = null;
    PigmentoNotices.say('This browser does not let the page keep anything (' + describe(e) + '): the PC and ' +
                        'the files on drive C: last only while the page is open.', {id: 'storage-blocked'});
  }

  function open() {
    try {
      var s = window.localStorage;
      s.getItem('pigmento.machine');
      local = s;
    } catch (e) {
      block(e);
    }
  }

  function get(key) {
    if (local !== null && !unkept.has(key)) {
      try {
        var value = local.getItem(key);
        if (value === null) memory.delete(key);
        else memory.set(key, value);
        return value;
      } catch (e) {
        block(e);
      }
    }
    return memory.has(key) ? memory.get(key) : null;
  }

  // Keeps `value` under `key`: null when kept, else the refusal in words
  // (the entry kept before stays as it was).
  function set(key, value) {
    memory.set(key, value);
    if (held.has(key)) {
      unkept.add(key);
      return 'what was kept there could not be read and could not be set aside: download or forget it first';
    }
    if (local === null) return null;
    try {
      local.setItem(key, value);
      unkept.delete(key);
      return null;
    } catch (e) {
      if (refusesStorage(e)) {
        block(e);
        return null;
      }
      unkept.add(key);
      return describe(e);
    }
  }

  function remove(key) {
    memory.delete(key);
    unkept.delete(key);
    if (local === null) return;
    try {
      local.removeItem(key);
    } catch (e) {
      if (refusesStorage(e)) block(e);
    }
  }

  // The keys kept now that begin with `prefix`.
  function keys(prefix) {
    var found = [];
    if (local !== null) {
      try {
        for (var i = 0; i < local.length; i++) if (local.key(i).indexOf(prefix) === 0) found.push(local.key(i));
        return found;
      } catch (e) {
        block(e);
      }
    }
    memory.forEach(function(value, key) { if (key.indexOf(prefix) === 0) found.push(key); });
    return found;
  }

  // ---- entries set aside ------------------------------------------------------
  var held = new Map();  // key -> its aside that the browser would not keep

  // Sets `entry` aside, where it stays until the user forgets it, and says
  // so with a download: entry = {from (its key), what (in words), why, text,
  // name? and data? (base64): a file's}. When the browser will not keep the
  // aside either, `from` itself is held: nothing is saved over it.
  function setAside(entry) {
    var taken = new Set(keys(ASIDE)), n = 1;
    while (taken.has(ASIDE + n)) n++;
    var key = ASIDE + n, refusal = set(key, JSON.stringify(entry));
    if (refusal !== null) {
      remove(key);
      held.set(entry.from, entry);
      key = null;
    }
    tell(key, entry, refusal);
    return key !== null;
  }

  function tell(key, entry, refusal) {
    var text = entry.what + ' could not be read back (' + entry.why + ').' +
               (key !== null ? ' It is kept aside in this browser as "' + key + '" until you forget it.'
                             : ' The browser would not keep it aside either (' + refusal + '), so nothing is ' +
                               'saved over it until you download or forget it.');
    PigmentoNotices.say(text, {buttons: [
      {label: 'Download', action: function() { downloadAside(key, entry); }},
      {label: 'Forget', action: function() {
        if (key !== null) remove(key);
        else held.delete(entry.from);
        return true;
      }},
    ]});
  }

  function downloadAside(key, entry) {
    var bytes = null;
    try { if (typeof entry.data === 'string') bytes = PigmentoFiles.fromBase64(entry.data); } catch (e) { bytes = null; }
    if (bytes !== null && typeof entry.name === 'string' && entry.name !== '') PigmentoFiles.download(entry.name, bytes);
    else PigmentoFiles.download((key || entry.from).replace(/\./g, '-') + '.txt', String(entry.text));
  }

  // The entries set aside by earlier visits, each with its notice.
  function tellAsides() {
    keys(ASIDE).sort().forEach(function(key) {
      var entry;
      try { entry = JSON.parse(get(key)); } catch (e) { entry = null; }
      if (entry === null || typeof entry !== 'object' || typeof entry.what !== 'string')
        entry = {from: key, what: 'An entry', why: 'not one the page made', text: get(key)};
      tell(key, entry, null);
    });
  }

  // Whether saving over `key` would lose an entry that could not be set aside.
  function holding(key) { return held.has(key); }

  open();
  return {get: get, set: set, remove: remove, setAside: setAside, tellAsides: tellAsides, holding: holding,
          blocked: function() { return blockedBy !== null; }};
})();
