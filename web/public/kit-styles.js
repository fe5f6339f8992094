// The UI kit's styles made when building, for the window this page shows;
// written here so that they come before the program's own sheet, which
// overrides them, and hold the first paint as it does.
(function () {
  'use strict';
  var route = location.hash.replace(/^#\/?/, '').split(/[/?]/)[0];
  var sheet = { preference: 'studio', agent: 'agent' }[route] || 'panel';
  document.write('<link rel="stylesheet" href="/assets/kit-' + sheet + '.css" />');
})();
