// Copies made while no page can take them: the program's first moments, and
// a page reload after its page processes died. Native code keeps each one
// until a page has written it, so every copy still becomes a row, in order.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, makeProfile, waitFor, sleep, pageProcesses } from './harness.mjs';
import { clipboardKit } from './clipboardKit.mjs';

let app;
let profile;
const kit = clipboardKit('capture-gaps', () => profile);
const { sql, xclip } = kit;
const copy = (text) => xclip('UTF8_STRING', text);

const texts = (prefix) =>
  sql(`SELECT value, createTime FROM history WHERE substr(value, 1, ${prefix.length}) = '${prefix}' ORDER BY rowid`);

const panelUp = () =>
  waitFor(
    async () => {
      if (app.exited) throw new Error(`program exited ${JSON.stringify(app.exited)}: ${app.stderr.slice(-2000)}`);
      return app.call('main', `return !!document.querySelector('[data-testid="history-list"]')`).catch(() => false);
    },
    // A bound, not a speed check: a loaded machine starts the pages slowly.
    { what: 'the clipboard panel', timeout: 90000 },
  );

/** The local time of `ms` as the history writes it, to the second. */
const localSecond = (ms) => {
  const d = new Date(ms);
  const p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())} ${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
};

before(() => {
  profile = makeProfile();
});
after(async () => {
  kit.end();
  await app?.stop();
});

test("copies made in the program's first moments, while its pages still load, all become rows in order", async () => {
  const spawned = Date.now();
  app = await startApp({ profile, waitReady: false });
  // The program makes its windows once its plugins are set up, the clipboard
  // listener among them; from then on no copy may be lost, though no page
  // has loaded yet.
  let windowsAt = null;
  const windowsMade = (async () => {
    while (windowsAt === null && !app.exited) {
      const ws = await app.windows().catch(() => []);
      if (ws.length === 3) windowsAt = Date.now();
      else await sleep(20);
    }
  })();
  const made = [];
  // Every 100 ms through the first second, and on until five copies came
  // after the windows were made (a loaded machine starts slowly).
  for (let i = 0; ; i += 1) {
    if (app.exited) throw new Error(`program exited ${JSON.stringify(app.exited)}: ${app.stderr.slice(-2000)}`);
    const after = windowsAt !== null;
    const text = `first moments ${String(i).padStart(3, '0')} at ${Date.now() - spawned} ms`;
    await copy(text);
    made.push({ text, after });
    const elapsed = Date.now() - spawned;
    if (elapsed >= 1000 && (made.filter((m) => m.after).length >= 5 || elapsed > 60000)) break;
    await sleep(Math.max(0, spawned + 100 * (i + 1) - Date.now()));
  }
  await windowsMade;
  const owed = made.filter((m) => m.after);
  assert.ok(owed.length >= 5, `only ${owed.length} copies made after the windows were made`);
  await panelUp();
  const rows = await waitFor(
    () => {
      const r = texts('first moments ').map((x) => x.value);
      return owed.every((m) => r.includes(m.text)) && r;
    },
    { what: `rows for the ${owed.length} copies made since the windows were made`, timeout: 30000 },
  ).catch((error) => {
    const r = texts('first moments ').map((x) => x.value);
    throw new Error(`${error.message}; ${r.length} of ${made.length} copies became rows: ${JSON.stringify(r)}`);
  });
  // In the order they were made, with no repeats, whichever earlier ones also made it.
  const order = made.map((m) => m.text);
  assert.deepEqual(rows, [...rows].sort((a, b) => order.indexOf(a) - order.indexOf(b)));
  assert.equal(new Set(rows).size, rows.length);
  assert.equal(app.exited, null, app.stderr.slice(-2000));
});

test('copies made while the page processes are gone and the pages reload all become rows in order, at the time they were copied', async () => {
  await panelUp();
  await copy('reload before');
  await waitFor(() => texts('reload before').length === 1, { what: 'the row copied before the crash' });
  const killed = pageProcesses(app);
  assert.ok(killed.length, 'a page process');
  for (const pid of killed) process.kill(pid, 'SIGKILL');
  // The copies below are to come after the program has seen its pages die;
  // the loss is told through a socket that closes, which takes a moment.
  await sleep(150);
  const made = [];
  // While the pages are gone, and while they load again.
  for (let i = 0; i < 6; i += 1) {
    const text = `reload during ${i}`;
    const from = Date.now();
    await copy(text);
    made.push({ text, from, to: Date.now() });
    await sleep(300); // spreads the copies over the pages' return
  }
  await waitFor(() => !pageProcesses(app).some((p) => killed.includes(p)), { what: 'the killed page processes to go' });
  await panelUp();
  await waitFor(() => texts('reload during ').length >= made.length, {
    what: 'a row for every copy made during the reload',
    timeout: 30000,
  }).catch((error) => {
    throw new Error(`${error.message}; rows: ${JSON.stringify(texts('reload during '))}`);
  });
  const rows = texts('reload during ');
  assert.deepEqual(
    rows.map((r) => r.value),
    made.map((m) => m.text),
  );
  // A copy taken up late keeps the time it was copied, not the time it was written.
  for (const [i, r] of rows.entries()) {
    assert.ok(
      r.createTime >= localSecond(made[i].from) && r.createTime <= localSecond(made[i].to + 999),
      `${r.value} written with ${r.createTime}, copied at ${localSecond(made[i].from)}`,
    );
  }
  assert.equal(app.exited, null, app.stderr.slice(-2000));
});
