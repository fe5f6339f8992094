// The test program's console switch: the page's console keeps working, and
// each call is also posted to the shell as one line of text, which it prints
// on standard output. Values other than strings go as JSON where they can.
// The shell embeds this file at build time and injects it before any page
// script runs.
(function () {
  const handler = window.webkit.messageHandlers.tervoxConsole;
  const text = (v) => {
    if (typeof v === 'string') return v;
    if (v instanceof Error) return v.stack ? String(v) + '\n' + v.stack : String(v);
    if (v === undefined || typeof v === 'function' || typeof v === 'symbol' || typeof v === 'bigint') return String(v);
    try {
      const json = JSON.stringify(v);
      return json === undefined ? String(v) : json;
    } catch (e) {
      return String(v);
    }
  };
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[level];
    console[level] = function (...args) {
      try {
        handler.postMessage(level + ': ' + args.map(text).join(' '));
      } catch (e) {}
      return original.apply(this, args);
    };
  }
})();
