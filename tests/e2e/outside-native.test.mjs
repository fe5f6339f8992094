// What a page of another origin in a frame of ours can reach of the program's
// own schemes, and calls whose arguments the command channel cannot carry.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp } from './harness.mjs';

let app;
let server;
const files = mkdtempSync(join(tmpdir(), 'tervox-outside-'));
const picture = join(files, 'picture.png');
const secret = join(files, 'secret.html');
const asset = (path, query = '') => `asset://localhost/${encodeURIComponent(path)}${query}`;

// Each attempt answers "blocked" or what it got.
const REMOTE_PAGE = `<!doctype html><meta charset="utf-8"><script>
const image = (src) => new Promise((done) => { const i = new Image(); i.onload = () => done('loaded ' + i.width + 'x' + i.height); i.onerror = () => done('blocked'); i.src = src; });
const read = (url, init) => fetch(url, init).then(async (r) => 'read ' + r.type + ' ' + (await r.text()).length, () => 'blocked');
const script = (src) => new Promise((done) => { const s = document.createElement('script'); s.onload = () => done('loaded'); s.onerror = () => done('blocked'); s.src = src; document.head.append(s); });
// A shown frame of the local page reports itself; the frame of our own origin after it says the first had its turn.
const frame = (src) => new Promise((done) => {
  addEventListener('message', (e) => done(e.data === 'control' ? 'blocked' : 'shown: ' + e.data));
  const f = document.createElement('iframe'); f.src = src; document.body.append(f);
  const c = document.createElement('iframe'); c.src = '/control'; document.body.append(c);
});
const attempts = {
  'an image of a local file': () => image(${JSON.stringify(asset(picture))}),
  'a scaled picture of a local file': () => image(${JSON.stringify(asset(picture, '?preview=4'))}),
  'a frame of a local file': () => frame(${JSON.stringify(asset(secret))}),
  'reading a local file': () => read(${JSON.stringify(asset(secret))}),
  'reading the program page': () => read('tervox://localhost/index.html'),
  'the program page without CORS': () => read('tervox://localhost/index.html', { mode: 'no-cors' }),
  'the program page as a script': () => script('tervox://localhost/index.html'),
  'an image of the program': () => image('tervox://localhost/logo.png'),
};
(async () => {
  const out = {};
  for (const [name, attempt] of Object.entries(attempts)) {
    out[name] = 'never settled';
    parent.postMessage({ outside: out, done: false }, '*');
    // A load that never settles reached nothing either; it is told apart.
    out[name] = await Promise.race([attempt(), new Promise((r) => setTimeout(() => r('no answer'), 4000))]);
  }
  parent.postMessage({ outside: out, done: true }, '*');
})();
</script>`;

before(async () => {
  execFileSync('convert', ['-size', '7x5', 'xc:red', picture]);
  writeFileSync(secret, `<!doctype html><p>secret</p><script>parent.postMessage(document.body.innerText, '*')</script>`);
  server = http.createServer((req, res) => {
    res.setHeader('content-type', 'text/html; charset=utf-8');
    res.end(req.url === '/control' ? `<script>parent.postMessage('control', '*')</script>` : REMOTE_PAGE);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  app = await startApp();
});

after(async () => {
  await app?.stop();
  server?.close();
});

test('a page of another origin in a frame reaches neither local files nor the program pages', async () => {
  const out = await app.call(
    'preference',
    `return await new Promise((resolve) => {
       let last = { frame: 'never loaded' };
       setTimeout(() => resolve(last), 15000);
       addEventListener('message', (e) => { if (e.data && e.data.outside) { last = e.data.outside; if (e.data.done) resolve(last); } });
       const f = document.createElement('iframe');
       f.sandbox = 'allow-scripts allow-same-origin allow-forms allow-popups';
       f.src = 'http://127.0.0.1:${server.address().port}/';
       document.body.append(f);
     });`,
  );
  const expected = {
    'an image of a local file': 'blocked',
    'a scaled picture of a local file': 'blocked',
    'a frame of a local file': 'blocked',
    'reading a local file': 'blocked',
    'reading the program page': 'blocked',
    'the program page without CORS': 'blocked',
    'the program page as a script': 'blocked',
    'an image of the program': 'blocked',
  };
  // A load that never settles is no proof of a refusal: it fails as well.
  assert.deepEqual(out, expected);
});

test('the program pages still show local pictures and load their own files', async () => {
  const out = await app.call(
    'main',
    `const image = (src) => new Promise((done) => { const i = new Image(); i.onload = () => done(i.width + 'x' + i.height); i.onerror = () => done('blocked'); i.src = src; });
     const own = await fetch('/index.html').then((r) => r.ok, () => false);
     return { whole: await image(${JSON.stringify(asset(picture))}), scaled: await image(${JSON.stringify(asset(picture, '?preview=4'))}),
       logo: await image('/logo.png'), own };`,
  );
  assert.match(out.logo, /^\d+x\d+$/);
  assert.deepEqual({ ...out, logo: 'shown' }, { whole: '7x5', scaled: '4x3', logo: 'shown', own: true });
});

test('every call settles: what the channel cannot carry is refused with its path', async () => {
  const cases = [
    ['a symbol', `({ value: Symbol('s') })`, /^invalid args for command plugin:event\|emit: args\.value is a symbol/],
    ['a function in a list', `({ event: 'x', list: [1, 2, 3, () => 1] })`, /args\.list\[3\] is a function/],
    ['a big integer', `({ event: 'x', size: 10n })`, /args\.size is a big integer/],
    ['a cycle', `(() => { const c = { event: 'x' }; c.self = c; return c; })()`, /args\.self refers back to itself/],
    ['lists nested 100,000 deep', `({ event: 'x', payload: nested(100000) })`, /args\.payload\[0\]\[0\].* is nested deeper than \d+ levels/],
  ];
  for (const [name, args, refusal] of cases) {
    const got = await app.call(
      'main',
      `const nested = (n) => { let v = []; for (let i = 1; i < n; i++) v = [v]; return v; };
       const call = window.__TERVOX_IPC__.invoke('plugin:event|emit', ${args});
       return await Promise.race([call.then(() => 'sent', (e) => String(e)), new Promise((r) => setTimeout(() => r('never settled'), 10000))]);`,
    );
    assert.match(got, refusal, name);
  }
});

test('arguments nested as deep as the channel carries still go through', async () => {
  const refusal = await app.call(
    'main',
    `let v = []; for (let i = 1; i < 100000; i++) v = [v];
     return await window.__TERVOX_IPC__.invoke('plugin:event|emit', { event: 'x', payload: v }).then(() => 'sent', String);`,
  );
  const limit = Number(/nested deeper than (\d+) levels/.exec(refusal)?.[1]);
  assert.ok(limit >= 1000, refusal);
  // The argument object is one level: the payload takes the rest.
  const got = await app.call(
    'main',
    `let v = []; for (let i = 1; i < ${limit - 1}; i++) v = [v];
     return await window.__TERVOX_IPC__.invoke('plugin:event|emit', { event: 'deep-enough', payload: v }).then(() => 'sent', String);`,
  );
  assert.equal(got, 'sent');
});
