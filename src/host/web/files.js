// Drive C:'s files on the page (part of pigmento.js, ahead of page.js):
// the list under the output, where each file downloads and can be deleted
// and files are uploaded, and the files kept in the browser between visits
// (PigmentoStorage, key "pigmento.drive": [{name, read_only, data}], the
// bytes in base64). The program's drive (host/web/page_drive.h) holds the
// files; `attach` gives this part its functions. No button here takes the
// keyboard from the chart.
var PigmentoFiles = (function() {
  'use strict';
  var DRIVE_KEY = 'pigmento.drive';
  // {files(), file(name): {name, size, read_only, data} or null, put(name, bytes, readOnly), remove(name),
  //  nameFor(outside)}
  var drive = null;
  var list = null;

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

  function keepFocus(element) { element.addEventListener('mousedown', function(e) { e.preventDefault(); }); }

  // Offers `data` (text or bytes) as a download named `name`, for the
  // drive's files and for anything the page makes.
  function download(name, data, type) {
    var url = URL.createObjectURL(new Blob([data], {type: type || 'application/octet-stream'}));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
  }

  // ---- what the browser keeps ---------------------------------------------------
  // Why a kept entry cannot go back on the drive; null when it can.
  function unreadable(f) {
    if (f === null || typeof f !== 'object') return 'it is not a file';
    if (typeof f.name !== 'string' || f.name === '') return 'it has no name';
    if (typeof f.data !== 'string') return 'it has no bytes';
    try { fromBase64(f.data); } catch (e) { return 'its bytes are not base64'; }
    return null;
  }

  // The files kept by the last visit, back on the drive; each entry that
  // cannot be is set aside, never dropped.
  function restore() {
    var text = PigmentoStorage.get(DRIVE_KEY);
    if (text === null) return;
    var kept;
    try { kept = JSON.parse(text); } catch (e) { kept = undefined; }
    if (!Array.isArray(kept)) {
      PigmentoStorage.setAside({from: DRIVE_KEY, what: 'The files kept on drive C:', why: 'not a list of files', text: text});
      return;
    }
    kept.forEach(function(f) {
      var why = unreadable(f);
      if (why === null && !drive.put(f.name, fromBase64(f.data), !!f.read_only))
        why = 'drive C: takes no such name, or has no room for it';
      if (why === null) return;
      var named = f !== null && typeof f === 'object' && typeof f.name === 'string' && f.name !== '';
      PigmentoStorage.setAside({from: DRIVE_KEY, what: named ? 'C:\\' + f.name : 'A file kept on drive C:', why: why,
                                text: JSON.stringify(f), name: named ? f.name : null,
                                data: named && typeof f.data === 'string' ? f.data : null});
    });
  }

  function keep(files) {
    var refusal = null;
    if (files.length === 0 && !PigmentoStorage.holding(DRIVE_KEY)) {
      PigmentoStorage.remove(DRIVE_KEY);
    } else {
      var text = JSON.stringify(files.map(function(f) {
        return {name: f.name, read_only: f.read_only, data: toBase64(f.data)};
      }));
      // What was just put back on the drive is kept already.
      if (text !== PigmentoStorage.get(DRIVE_KEY)) refusal = PigmentoStorage.set(DRIVE_KEY, text);
    }
    if (refusal === null) {
      PigmentoNotices.takeId('drive-unkept');
      return;
    }
    PigmentoNotices.say('The browser would not keep the files on drive C: (' + refusal + '). What it kept ' +
                        'before stays as it was; the files as they are now last while the page is open: ' +
                        'download those you need.', {id: 'drive-unkept'});
  }

  // ---- the list -------------------------------------------------------------------
  // One entry a file, kept while the file is there.
  var entries = new Map();

  function entryFor(name) {
    var entry = {item: document.createElement('li'), link: document.createElement('a'),
                 size: document.createTextNode(''), remove: document.createElement('button'), url: null};
    entry.link.download = name;
    entry.link.href = '#';
    entry.link.textContent = 'C:\\' + name;
    // The bytes as they are when the download is asked for.
    entry.link.addEventListener('click', function() {
      if (entry.url !== null) URL.revokeObjectURL(entry.url);
      var file = drive.file(name);
      entry.url = URL.createObjectURL(new Blob([file ? file.data : new Uint8Array(0)], {type: 'application/octet-stream'}));
      entry.link.href = entry.url;
    });
    entry.remove.type = 'button';
    entry.remove.textContent = 'Delete';
    entry.remove.title = 'Delete C:\\' + name;
    entry.remove.addEventListener('click', function() { removeFile(name); });
    keepFocus(entry.link);
    keepFocus(entry.remove);
    entry.item.appendChild(entry.link);
    entry.item.appendChild(entry.size);
    entry.item.appendChild(entry.remove);
    return entry;
  }

  function show(files) {
    var seen = new Set(), before = null;
    // In the drive's order (the names in byte order), a new file in its place.
    for (var i = files.length - 1; i >= 0; i--) {
      var file = files[i], entry = entries.get(file.name);
      seen.add(file.name);
      if (!entry) {
        entry = entryFor(file.name);
        entries.set(file.name, entry);
        list.insertBefore(entry.item, before);
      }
      entry.size.textContent = ' (' + file.size + ' bytes' + (file.read_only ? ', read-only' : '') + ') ';
      before = entry.item;
    }
    entries.forEach(function(entry, name) {
      if (seen.has(name)) return;
      if (entry.url !== null) URL.revokeObjectURL(entry.url);
      entry.item.remove();
      entries.delete(name);
    });
  }

  // A deletion can be taken back while the page is open.
  function removeFile(name) {
    var file = drive.file(name);
    if (file === null || !drive.remove(name)) return;
    PigmentoNotices.say('C:\\' + name + ' was deleted.', {id: 'deleted ' + name, buttons: [{label: 'Undo', action: function() {
      if (!drive.put(name, file.data, file.read_only)) PigmentoNotices.say('C:\\' + name + ' did not fit on drive C: again.');
      return true;
    }}]});
  }

  function upload(picked) {
    Array.prototype.forEach.call(picked, function(file) {
      file.arrayBuffer().then(function(buffer) {
        var name = drive.nameFor(file.name);
        if (name === '' || !drive.put(name, new Uint8Array(buffer), false)) {
          PigmentoNotices.say(file.name + ' was not put on drive C: (it holds at most 1 MiB of files).');
          return;
        }
        if (name !== file.name) PigmentoNotices.say(file.name + ' is C:\\' + name + ' on the PC (a DOS name).', {id: 'upload ' + name});
      });
    });
  }

  // The drive changed (the program closed a file, a deletion, an upload):
  // the list and the storage follow once the program has given the page
  // back.
  var timer = null;
  function changed() {
    if (timer !== null) return;
    timer = setTimeout(function() {
      timer = null;
      var files = drive.files();
      show(files);
      keep(files);
    }, 0);
  }

  function attach(functions) {
    drive = functions;
    list = document.getElementById('files');
    var input = document.getElementById('upload');
    var button = document.getElementById('upload-button');
    keepFocus(button);
    button.addEventListener('click', function() { input.click(); });
    input.addEventListener('change', function() {
      upload(input.files);
      input.value = '';
    });
  }

  return {attach: attach, restore: restore, changed: changed, download: download, fromBase64: fromBase64};
})();
