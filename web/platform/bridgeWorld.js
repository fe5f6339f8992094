// The only script that can post to native code: it runs in a script world of
// its own, where the message handler lives, so the page's scripts never see
// the handler. The page's bridge hands it each call as JSON text through a
// private port, and it measures the text before posting it: posted, a large
// text is copied onto the shell's main thread before anything can look at
// it, holding every window (400 MB held them seconds). The shell calls this
// function with its settings and embeds this file at build time.
(function (config) {
  const post = window.webkit.messageHandlers[config.handler];
  // A node in no document: only the page's bridge, which runs before any of
  // the page's own scripts, is handed it.
  const port = document.createElement('span');
  const hand = function () {
    document.dispatchEvent(new FocusEvent(config.portEvent, { relatedTarget: port }));
  };
  // Whichever of the two scripts the engine runs first, the port is handed
  // once: a hello of the page's own scripts later gets nothing.
  document.addEventListener(config.helloEvent, hand);
  port.addEventListener(config.takenEvent, function () {
    document.removeEventListener(config.helloEvent, hand);
  });

  const refused = function (why) {
    return JSON.stringify({ ok: false, error: why });
  };
  // Values in lists and objects, counted as native code counts them while it
  // reads: one for each list or object that is not empty, and one for each
  // comma between its members; strings are skipped whole, by indexOf (2 ms
  // over a 40 MB text). Stops past `most`.
  function members(text, most) {
    let n = 0;
    for (let i = 0; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (c === 34) {
        // The closing quote is the first one after an even run of backslashes.
        for (;;) {
          const q = text.indexOf('"', i + 1);
          if (q < 0) return n;
          let b = q - 1;
          while (text.charCodeAt(b) === 92) b--;
          i = q;
          if ((q - 1 - b) % 2 === 0) break;
        }
      } else if (c === 44) {
        if (++n > most) return n;
      } else if (c === 91 || c === 123) {
        let d = text.charCodeAt(i + 1);
        for (let j = i + 1; d === 32 || d === 9 || d === 10 || d === 13; ) d = text.charCodeAt(++j);
        if (d !== 93 && d !== 125 && ++n > most) return n;
      }
    }
    return n;
  }
  // The same refusals native code gives, said before the text leaves this process.
  function refusal(text) {
    if (typeof text !== 'string') return 'malformed call';
    if (text.length > config.maxText) {
      return 'call refused: its text is longer than ' + config.maxText + ' characters';
    }
    // Every member takes at least two characters: a shorter text cannot hold too many.
    if (text.length > 2 * config.maxMembers && members(text, config.maxMembers) > config.maxMembers) {
      return 'call refused: it holds more than ' + config.maxMembers + ' members in all';
    }
    return null;
  }
  function answer(id, text) {
    port.dispatchEvent(new MessageEvent(config.answerEvent, { data: text, lastEventId: id }));
  }
  // An answer ends with its own length in UTF-16 units, as native code wrote
  // it: one that lost anything on the way is refused, never taken short.
  const UNITS = ',"units":';
  function whole(t) {
    const at = t.lastIndexOf(UNITS);
    return at > 0 && t.charCodeAt(t.length - 1) === 125 && Number(t.slice(at + UNITS.length, -1)) === at;
  }
  // The text of a reply: answers come back as the text of its error message.
  const replyText = function (e) {
    const t = typeof e === 'string' ? e : e && e.message;
    if (typeof t !== 'string' || t.charAt(0) !== '{') return refused(String(t));
    return whole(t) ? t : refused('the answer did not arrive whole');
  };
  function postWhole(id, parts) {
    post.postMessage(parts).then(
      function (t) {
        answer(id, typeof t === 'string' ? replyText(t) : refused('malformed answer'));
      },
      function (e) {
        answer(id, replyText(e));
      },
    );
  }
  // A long text goes in pieces, each posted once native code has taken the
  // one before: posted whole, the engine copied a 40 MB text onto the
  // shell's main thread in one go, holding every window some 600 ms. A piece
  // ends before a high surrogate, never between the two halves of a
  // character: each piece is converted on its own, and the engine's
  // conversion stops at half of one.
  async function postInPieces(id, text) {
    let at = 0;
    for (let end = at + config.pieceLength; end < text.length; at = end, end += config.pieceLength) {
      const c = text.charCodeAt(end - 1);
      if (c >= 0xd800 && c <= 0xdbff) end--;
      let taken;
      try {
        taken = JSON.parse(replyText(await post.postMessage([config.key, text.slice(at, end), true]).catch((e) => e)));
      } catch (e) {
        taken = { ok: false, error: String(e) };
      }
      if (!taken.ok) return answer(id, JSON.stringify(taken));
    }
    postWhole(id, [config.key, text.slice(at)]);
  }
  // Calls handed over after a long one wait until its last piece is posted,
  // so that native code has each window's calls in the order they were made.
  let ahead = Promise.resolve();
  let waiting = 0;
  port.addEventListener(config.callEvent, function (e) {
    const id = e.lastEventId;
    const text = e.data;
    const why = refusal(text);
    if (why) return answer(id, refused(why));
    const long = text.length > config.pieceLength;
    if (!long && !waiting) return postWhole(id, [config.key, text]);
    waiting++;
    ahead = ahead
      .then(function () {
        return long ? postInPieces(id, text) : postWhole(id, [config.key, text]);
      })
      .then(function () {
        waiting--;
      });
  });
  hand();
})
