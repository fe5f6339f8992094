// The check of a page's call before the bridge sends it: a value JSON cannot
// carry, or more of it than a call may hold, fails the call at once with the
// path to that value. The shell embeds this file at build time and calls it
// with its limits; the result is `unsendable(value)`: null when the value can
// be sent, else why not ("args.list[3] is a symbol").
(function (limits) {
  const MAX_DEPTH = limits.depth;
  const MAX_SIZE = limits.size;
  // Members of lists and objects alone: native code reads each one by one.
  const MAX_MEMBERS = limits.members;
  // Lists of every kind are walked by index and measured by their length
  // before any of it is looked at: a huge one is refused unread.
  const isList = (v) => Array.isArray(v) || (ArrayBuffer.isView(v) && !(v instanceof DataView));
  // Walks without recursion, so no nesting exhausts the page's stack.
  return function unsendable(root) {
    // Containers open on the way down, innermost last, and the path to the value looked at.
    const open = [];
    const onPath = new Set();
    const steps = [];
    // Characters of text and members of lists and objects met so far, and the members alone.
    let size = 0;
    let members = 0;
    const name = function () {
      const s = steps.length > 12 ? steps.slice(0, 6).join('') + '\u2026' + steps.slice(-4).join('') : steps.join('');
      return 'args' + s;
    };
    const tooLarge = function () {
      return name() + ' is too large to send: a call holds at most ' + MAX_SIZE + ' characters and members in all';
    };
    const tooMany = function () {
      return name() + ' has too many members to send: a call holds at most ' + MAX_MEMBERS + ' members in all';
    };
    let v = root;
    for (;;) {
      const t = typeof v;
      if (t === 'function') return name() + ' is a function, which cannot be sent as JSON';
      if (t === 'symbol') return name() + ' is a symbol, which cannot be sent as JSON';
      if (t === 'bigint') return name() + ' is a big integer, which cannot be sent as JSON';
      if (t === 'string') {
        size += v.length;
        if (size > MAX_SIZE) return tooLarge();
      }
      if (t === 'object' && v !== null) {
        if (onPath.has(v)) return name() + ' refers back to itself, which cannot be sent as JSON';
        if (open.length >= MAX_DEPTH) return name() + ' is nested deeper than ' + MAX_DEPTH + ' levels';
        const list = isList(v);
        size += list ? v.length : 0;
        members += list ? v.length : 0;
        if (size > MAX_SIZE) return tooLarge();
        if (members > MAX_MEMBERS) return tooMany();
        const keys = list ? null : Object.keys(v);
        if (keys) {
          size += keys.length;
          members += keys.length;
          if (size > MAX_SIZE) return tooLarge();
          if (members > MAX_MEMBERS) return tooMany();
        }
        onPath.add(v);
        open.push({ v: v, keys: keys, i: 0 });
      }
      // The next value: the next member of the innermost container that has one left.
      for (;;) {
        if (!open.length) return null;
        const f = open[open.length - 1];
        const n = f.keys ? f.keys.length : f.v.length;
        if (f.i < n) {
          const k = f.keys ? f.keys[f.i] : f.i;
          f.i++;
          steps.length = open.length - 1;
          steps.push(f.keys ? '.' + k : '[' + k + ']');
          v = f.v[k];
          break;
        }
        onPath.delete(f.v);
        open.pop();
      }
    }
  };
})
