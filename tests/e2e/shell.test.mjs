import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import http from 'node:http';
import { BIN, startApp, makeProfile, profileEnv, waitFor, windowInfo, x, sleep } from './harness.mjs';

let app;
let profile;

before(async () => {
  profile = makeProfile();
  app = await startApp({ profile });
});
after(async () => {
  await app?.stop();
});

test('three windows come up from the window table, only the studio mapped', async () => {
  const ws = await app.windows();
  assert.deepEqual(ws.map((w) => w.label), ['main', 'preference', 'agent']);
  const expected = {
    main: { title: 'Ruduru Rodaz', width: 350, height: 600, mapped: false, minSize: null },
    // The table's "Tervox AI Studio" until the studio's page gives its translated title.
    preference: { title: /^Tervox AI Studio - ./, width: 960, height: 660, mapped: true, minSize: { width: 960, height: 660 } },
    agent: { title: 'Tervox AI Studio - Agent', width: 360, height: 600, mapped: false, minSize: { width: 300, height: 500 } },
  };
  for (const w of ws) {
    const e = expected[w.label];
    const info =
      e.title instanceof RegExp
        ? await waitFor(() => (windowInfo(w.xid).title.match(e.title) ? windowInfo(w.xid) : null), { what: `the ${w.label} window's title` })
        : windowInfo(w.xid);
    if (!(e.title instanceof RegExp)) assert.equal(info.title, e.title, w.label);
    assert.equal(info.mapped, e.mapped, w.label);
    assert.equal(info.pid, app.child.pid, w.label);
    assert.ok(w.uri.startsWith('tervox://localhost/index.html/#/'), w.uri);
    if (e.mapped) {
      assert.deepEqual(info.minSize, e.minSize, w.label);
      assert.equal(info.width, e.width, w.label);
      assert.equal(info.height, e.height, w.label);
    }
  }
  // Each window shows the front end at its own route.
  for (const [label, route] of [['main', 'main'], ['preference', 'preference'], ['agent', 'agent']]) {
    const shown = await app.call(label, 'return document.querySelector("[data-route]")?.dataset.route');
    assert.equal(shown, route);
  }
});

test('a page call through the channel works from every window', async () => {
  for (const label of ['main', 'preference', 'agent']) {
    const r = await app.invoke(label, 'plugin:event|listen', { event: 'e2e-ping' });
    assert.equal(r.ok, true, label);
    assert.equal(typeof r.value, 'number', label);
  }
  // An event emitted from one window reaches a listener in another.
  await app.call('agent', `window.__got = null; window.__TERVOX_EVENT__ = (m) => { window.__got = m; }; return true;`);
  await app.invoke('preference', 'plugin:event|emit', { event: 'e2e-ping', payload: { n: 1 } });
  const got = await waitFor(() => app.call('agent', 'return window.__got'), { what: 'event in agent' });
  assert.deepEqual(got, { event: 'e2e-ping', payload: { n: 1 } });
});

test('a page reads its own Blobs and Files back, every way the platform offers', async () => {
  const out = await app.call(
    'preference',
    `const f = new File([new Uint8Array([0x50, 0x4b, 0x00, 0xff, 0x0a])], 'a.docx');
     const hex = (b) => [...new Uint8Array(b)].map((n) => n.toString(16).padStart(2, '0')).join('');
     const reader = (read) => new Promise((ok, bad) => {
       const r = new FileReader(); r.onload = () => ok(r.result); r.onerror = () => bad(r.error); read(r);
     });
     const ways = {
       arrayBuffer: async () => hex(await f.arrayBuffer()),
       slice: async () => hex(await f.slice(1, 3).arrayBuffer()),
       text: () => new Blob(['שלום']).text(),
       fileReader: async () => hex(await reader((r) => r.readAsArrayBuffer(f))),
       objectUrl: async () => hex(await (await fetch(URL.createObjectURL(f))).arrayBuffer()),
     };
     const got = {};
     for (const [k, read] of Object.entries(ways)) {
       try { got[k] = await read(); } catch (e) { got[k] = 'failed: ' + e; }
     }
     return got;`,
  );
  assert.deepEqual(out, {
    arrayBuffer: '504b00ff0a',
    slice: '4b00',
    text: 'שלום',
    fileReader: '504b00ff0a',
    objectUrl: '504b00ff0a',
  });
});

test('an unknown command is refused with a text naming it', async () => {
  const r = await app.invoke('preference', 'plugin:mor-window|show_window ');
  assert.equal(r.ok, false);
  assert.match(r.error, /show_window/);
});

test('an iframe from another origin cannot reach native code', async () => {
  const server = http.createServer((req, res) => {
    res.setHeader('content-type', 'text/html');
    res.end(`<script>
      (async () => {
        let out = {};
        try { out.parentBridge = typeof parent.__TERVOX_IPC__; } catch (e) { out.parentBridge = 'blocked'; }
        out.ownBridge = typeof window.__TERVOX_IPC__;
        try {
          const t = await window.webkit.messageHandlers.tervox.postMessage({ key: 'guess', cmd: 'plugin:event|emit', args: { event: 'x' } });
          out.reply = JSON.parse(t);
        } catch (e) {
          // Refusals come back as a rejected promise carrying the JSON answer.
          const m = typeof e === 'string' ? e : e && e.message;
          try { out.reply = JSON.parse(m); } catch { out.reply = { ok: false, threw: String(e) }; }
        }
        parent.postMessage(out, '*');
      })();
    </script>`);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const port = server.address().port;
  try {
    const out = await app.call(
      'preference',
      `return await new Promise((resolve) => {
         window.addEventListener('message', (e) => resolve(e.data), { once: true });
         const f = document.createElement('iframe');
         f.src = 'http://127.0.0.1:${port}/';
         document.body.appendChild(f);
         setTimeout(() => resolve('no answer'), 10000);
       });`,
    );
    assert.notEqual(out, 'no answer');
    assert.equal(out.parentBridge, 'blocked');
    assert.equal(out.ownBridge, 'undefined');
    assert.equal(out.reply.ok, false);
  } finally {
    server.close();
  }
});

test('the top-level page cannot be navigated to a remote page', async () => {
  const server = http.createServer((req, res) => res.end('<p>remote</p>'));
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const remote = `http://127.0.0.1:${server.address().port}/`;
  const onOwnPage = async () => (await app.windows()).find((w) => w.label === 'agent').uri.startsWith('tervox://localhost/');
  try {
    await app.call('agent', 'window.__left = false; return true');
    const t0 = Date.now();
    await app.call('agent', `location.href = ${JSON.stringify(remote)}; return true;`).catch(() => {});
    await waitFor(() => app.stdout.includes(`blocked navigation to ${remote}`), { what: 'the navigation blocked' });
    // Blocked, the window loads its own page afresh.
    await waitFor(async () => (await onOwnPage()) && (await app.call('agent', 'return document.readyState === "complete" && window.__left === undefined')), {
      what: 'agent on a fresh load of its own page',
    });
    const blocked = Date.now() - t0;
    await app.call('agent', 'window.__home = true; return true');
    // Nothing is to come: a remote page still on its way would have shown by
    // now; allow five times what the block and the reload took.
    await sleep(Math.max(5 * blocked, 1000));
    assert.equal(await onOwnPage(), true);
    // Seen once under heavy load: the page was loaded again after this point.
    // Say what the program logged of the window's loads, so the cause shows.
    const said = app.stdout.split('\n').filter((l) => /blocked navigation|page process of window agent|loading the page of window agent/.test(l));
    assert.equal(await app.call('agent', 'return window.__home === true'), true, `the own page stayed; the log said:\n${said.join('\n')}`);
  } finally {
    server.close();
  }
});

test('closing a window hides it and the program lives on', async () => {
  const xid = await app.xid('preference');
  x('wmctrl', ['-i', '-c', '0x' + xid.toString(16)]);
  await waitFor(() => !windowInfo(xid).mapped, { what: 'studio hidden' });
  assert.equal(app.exited, null);
  // A page left loaded answers calls while hidden.
  assert.equal(await app.call('preference', 'return 1 + 1'), 2);
});

test('a second start hands over, prints the line, exits 0 and shows main', async () => {
  const second = spawn(BIN, ['--from', 'say "hi"'], { env: profileEnv(profile), stdio: ['ignore', 'pipe', 'pipe'] });
  const code = await new Promise((r) => second.on('exit', (c) => r(c)));
  assert.equal(code, 0);
  await waitFor(() => app.stdout.includes('a new app instance was opened with'), { what: 'hand-over line' });
  const line = app.stdout.split('\n').find((l) => l.startsWith('a new app instance was opened with'));
  assert.match(line, /^a new app instance was opened with \[".*TervoxAIStudio-test", "--from", "say \\"hi\\""\] and the deep link event was already triggered$/);
  const xid = await app.xid('main');
  await waitFor(() => windowInfo(xid).mapped, { what: 'main mapped' });
});

test('a failed context build exits 101 with one line on standard error', async () => {
  const p = makeProfile();
  const child = spawn(BIN, [], { env: profileEnv(p, { TERVOX_TEST_FAIL_CONTEXT: '1' }), stdio: ['ignore', 'pipe', 'pipe'] });
  let err = '';
  child.stderr.on('data', (d) => (err += d));
  const code = await new Promise((r) => child.on('exit', (c) => r(c)));
  assert.equal(code, 101);
  const ours = err.split('\n').filter((l) => l.includes('context panicked during creation'));
  assert.equal(ours.length, 1);
});
