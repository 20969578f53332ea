// The "Save theme" menu (part of pigmento.js, ahead of page.js): the
// colours of the kept PC as a theme file for another terminal, written by
// the program's own writers (theme_files.cpp, those of the terminal's
// --export), offered as a download. The page shows the VGA's own colours,
// so the files hold those.
var PigmentoTheme = (function() {
  'use strict';

  // Fills the menu once the program has started: `call` calls into it,
  // `keptMachine` gives the kept machine file's text.
  function attach(call, keptMachine) {
    var menu = document.getElementById('save-theme');
    var formats = JSON.parse(UTF8ToString(call('pigmento_theme_formats')));
    formats.forEach(function(format) {
      var option = document.createElement('option');
      option.value = format.name;
      option.textContent = format.name + ' (' + format.download + ')';
      option.title = format.file;
      menu.appendChild(option);
    });
    menu.disabled = false;
    menu.addEventListener('change', function() {
      var format = formats.find(function(f) { return f.name === menu.value; });
      menu.selectedIndex = 0;
      if (!format) return;
      var text = UTF8ToString(call('pigmento_theme', keptMachine(), format.name));
      if (text) PigmentoFiles.download(format.download, text, 'text/plain');
    });
  }

  return {attach: attach};
})();
