// setImmediate for the page: a task queued by a message the window posts to
// itself. React's scheduler takes setImmediate when there is one and
// otherwise posts to a MessageChannel, whose messages this engine routes
// through another process: 0.5 ms a hop at rest against 0.02 ms for this,
// and hundreds of ms while the page process is busy starting. Loaded before
// every module script, so the scheduler finds it when it is first imported.
(function () {
  'use strict';
  if (typeof window.setImmediate === 'function') return;
  var key = 'tervox-immediate:' + Math.random().toString(36).slice(2);
  var queued = new Map();
  var next = 1;
  window.addEventListener('message', function (event) {
    if (event.data !== key) return;
    event.stopImmediatePropagation();
    // One message per callback, so each runs in a task of its own, in order.
    var first = queued.keys().next();
    if (first.done) return;
    var job = queued.get(first.value);
    queued.delete(first.value);
    job.fn.apply(undefined, job.args);
  });
  window.setImmediate = function (fn) {
    var id = next++;
    queued.set(id, { fn: fn, args: Array.prototype.slice.call(arguments, 1) });
    window.postMessage(key, '*');
    return id;
  };
  window.clearImmediate = function (id) {
    queued.delete(id);
  };
})();
