// Leaving the page (included in pigmento.js after page.js): a chart whose
// colours were changed and not yet accepted makes the browser ask before
// the tab closes or the page reloads; the browser words the question.
(function() {
  'use strict';
  var P = Module.pigmento;
  addEventListener('beforeunload', function(e) {
    if (!P.chartChanged()) return;
    e.preventDefault();
    e.returnValue = '';  // older browsers ask only when this is set
  });
})();
