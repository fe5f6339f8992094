// The first script of every page of ours: window.__TERVOX_IPC__, the page's
// only way to native code. Its calls go as JSON text through a port to the
// bridge's own script world (bridgeWorld.js), which alone can post to native
// code. The shell calls this function with the page's settings and the
// argument check, and embeds this file at build time.
(function (config, unsendable) {
  // The port: handed by the bridge's world, which the engine may start before or after this script.
  let port = null;
  let calls = 0;
  const waiting = new Map();
  const take = function (e) {
    if (port || !e.relatedTarget) return;
    port = e.relatedTarget;
    document.removeEventListener(config.portEvent, take);
    port.dispatchEvent(new Event(config.takenEvent));
    port.addEventListener(config.answerEvent, function (a) {
      const settle = waiting.get(a.lastEventId);
      if (!settle) return;
      waiting.delete(a.lastEventId);
      settle(a.data);
    });
  };
  document.addEventListener(config.portEvent, take);
  document.dispatchEvent(new Event(config.helloEvent));
  const os = Object.freeze({ type: 'linux', separator: '/' });
  const values = Object.freeze(config.values);
  const win = Object.freeze({ label: config.label, transparent: config.transparent });
  // Long texts answered lately are named by their number when they go back.
  const held = new Map();
  const MIN = config.heldMin;
  const GONE = config.heldGone;
  function remember(s, n) {
    held.delete(s);
    held.set(s, n);
    if (held.size > config.heldCount) held.delete(held.keys().next().value);
  }
  // Texts a plugin holds, each named by a token the page got from heldText:
  // the token goes in a call where the text belongs, and native code puts
  // the text there. Its own members say what it stands for, so that two
  // tokens of one text compare alike; the name is the bridge's alone.
  const named = new WeakMap();
  let tokens = 0;
  function heldText(source, key, about) {
    const token = Object.freeze(Object.assign({}, about));
    named.set(token, [String(source), Number(key)]);
    tokens++;
    return token;
  }
  // Finds the long texts of a call that native code answered lately. A text
  // of n UTF-16 units is at most 3n UTF-8 bytes, so one shorter than a third
  // of the held minimum (counted in bytes) cannot be held and is passed over
  // without a look-up. The calls that send a text back carry it near the top
  // (a statement's values, args.values[i], two levels down): four levels
  // leave room for that, and a large nested value costs no walk past them.
  function find(v, path, out, depth) {
    if (typeof v === 'string') {
      if (v.length * 3 >= MIN) {
        const n = held.get(v);
        if (n !== undefined) out.push([path, n]);
      }
      return;
    }
    if (v === null || typeof v !== 'object') return;
    const name = named.get(v);
    if (name) {
      out.push([path, name]);
      return;
    }
    if (depth >= 4) return;
    if (Array.isArray(v)) {
      for (let i = 0; i < v.length; i++) find(v[i], path.concat([i]), out, depth + 1);
    } else {
      for (const k of Object.keys(v)) find(v[k], path.concat([k]), out, depth + 1);
    }
  }
  function without(v, path, i) {
    if (i === path.length) return null;
    const c = Array.isArray(v) ? v.slice() : Object.assign({}, v);
    c[path[i]] = without(v[path[i]], path, i + 1);
    return c;
  }
  // Every call settles: what the channel cannot carry is refused here, before it is sent.
  function invoke(cmd, args) {
    try {
      args = args === undefined ? {} : args;
      const bad = unsendable(args);
      if (bad) return Promise.reject('invalid args for command ' + String(cmd) + ': ' + bad);
      const refs = [];
      if (held.size || tokens) find(args, [], refs, 0);
      if (!refs.length) return send(cmd, args);
      let a = args;
      for (const r of refs) a = without(a, r[0], 0);
      return send(cmd, a, refs).catch(function (e) {
        // A plugin's text that is gone cannot be sent in its place.
        if (e !== GONE || refs.some(function (r) { return typeof r[1] !== 'number'; })) throw e;
        held.clear();
        return send(cmd, args);
      });
    } catch (e) {
      return Promise.reject(e instanceof Error ? e.message : String(e));
    }
  }
  function send(cmd, args, refs) {
    const m = { cmd: String(cmd), args: args };
    if (refs) m.held = refs;
    // As JSON text written here, in the page's own process: written by the
    // engine on the other side, a large value held every window for seconds.
    const text = JSON.stringify(m);
    // Native code refuses a longer text unread; said here, the page learns why.
    if (text.length > config.maxText) {
      return Promise.reject('invalid args for command ' + m.cmd + ': the call is too large to send: its text is ' +
        text.length + ' characters, a call holds at most ' + config.maxText);
    }
    if (!port) return Promise.reject('the channel to native code is not open');
    const id = String(++calls);
    return new Promise(function (resolve) {
      waiting.set(id, resolve);
      port.dispatchEvent(new MessageEvent(config.callEvent, { data: text, lastEventId: id }));
    }).then(settle);
  }
  function settle(t) {
    const r = JSON.parse(t);
    if (r.ok) {
      if (r.held) remember(r.value, r.held);
      return r.value;
    }
    throw r.error;
  }
  Object.defineProperty(window, '__TERVOX_IPC__', {
    value: Object.freeze({ invoke: invoke, heldText: heldText, os: os, window: win, values: values }),
    writable: false,
    configurable: false,
  });
})
