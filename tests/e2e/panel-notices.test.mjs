// The panel's notices leave room for the list, in the real program: with a
// copy the history refuses and another program holding it locked, the "lost"
// and "waiting" notices take a line each, a third of the panel at most, the
// lost one names the copy, and a click opens the rest. Screenshots of them in
// both languages and themes, to look at by eye: PANEL_SCREENSHOTS=DIR.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, startApp, waitFor } from './harness.mjs';
import { canWrite, clipboardKit } from './clipboardKit.mjs';
import { showPanel } from './panelKit.mjs';

const shots = process.env.PANEL_SCREENSHOTS;
const LOOKS = shots
  ? [['he-IL', false], ['he-IL', true], ['en-US', false], ['en-US', true]]
  : [['en-US', false], ['he-IL', false]];
const KIND = { 'en-US': 'Plain Text', 'he-IL': 'טקסט רגיל' };

let current;
const kit = clipboardKit('notices', () => current);
const { dbFile, xclip } = kit;
after(() => kit.end());

const REFUSED = 'Refused: the quarterly report for the northern region, with every branch and its figures, which goes on past any line';

/** The notices' boxes and texts, in the panel's own pixels. */
const measure = (app) =>
  app.call('main', `const all = document.querySelector('[data-testid="panel-notices"]');
    const one = (id) => { const n = document.querySelector('[data-testid="' + id + '"]'); if (!n) return null;
      const line = n.querySelector('[data-testid="notice-line"]');
      return { height: n.getBoundingClientRect().height, line: line.getBoundingClientRect().height, lineHeight: parseFloat(getComputedStyle(line).lineHeight) || 22,
        text: line.innerText, open: n.dataset.open === 'true' }; };
    return { panel: innerHeight, all: all?.getBoundingClientRect().height ?? 0, lost: one('notice-copy-given-up'), waiting: one('notice-history-write') };`);

test('the lost and waiting notices take a line each, a third of the panel at most, and the lost one names the copy', { timeout: 600000 }, async () => {
  for (const [language, dark] of LOOKS) {
    current = makeProfile({ store: { globalStore: { appearance: { language, theme: dark ? 'dark' : 'light', isDark: dark } } } });
    const app = await startApp({ profile: current });
    let holder;
    try {
      await waitFor(() => dbFile() && kit.sql("SELECT name FROM sqlite_master WHERE name = 'history'").length > 0, { what: 'the history table', timeout: 20000 });
      // A copy the history refuses however often it is tried.
      execFileSync('sqlite3', ['-cmd', '.timeout 10000', dbFile(), "CREATE TRIGGER refuse BEFORE INSERT ON history WHEN NEW.value LIKE 'Refused:%' BEGIN SELECT RAISE(ABORT, 'refused'); END;"]);
      xclip('UTF8_STRING', REFUSED);
      await waitFor(() => app.call('main', `return !!document.querySelector('[data-testid="notice-copy-given-up"]')`), { what: 'the lost notice', timeout: 30000 });
      holder = spawn('sqlite3', [dbFile()], { stdio: ['pipe', 'ignore', 'ignore'] });
      holder.stdin.write('BEGIN EXCLUSIVE;\n');
      await waitFor(() => !canWrite(dbFile()), { what: 'the other program holding the lock' });
      xclip('UTF8_STRING', `waiting ${language}`);
      await waitFor(() => app.call('main', `return !!document.querySelector('[data-testid="notice-history-write"]')`), { what: 'the waiting notice', timeout: 30000 });
      await showPanel(app);
      const closed = await measure(app);
      for (const n of [closed.lost, closed.waiting]) {
        assert.ok(n.line < n.lineHeight * 1.5, `one line: ${JSON.stringify(n)}`);
        assert.equal(n.open, false);
      }
      assert.ok(closed.all <= closed.panel / 3, `a third of the panel at most: ${closed.all} of ${closed.panel}`);
      assert.ok(closed.lost.text.includes('Refused: the quarterly'), closed.lost.text);
      assert.ok(closed.lost.text.includes(KIND[language]), closed.lost.text);
      assert.match(closed.lost.text, /\d\d:\d\d/);
      const xid = String(await app.xid('main'));
      const look = `${language}-${dark ? 'dark' : 'light'}`;
      if (shots) {
        mkdirSync(shots, { recursive: true });
        execFileSync('import', ['-window', xid, join(shots, `panel-notices-lost-${look}.png`)]);
      }
      // Opened, the rest shows; the notices still leave the list its room.
      await app.call('main', `document.querySelector('[data-testid="notice-copy-given-up"] [data-testid="notice-line"]').click(); return true`);
      await waitFor(async () => (await measure(app)).lost.open, { what: 'the lost notice open' });
      const opened = await measure(app);
      assert.ok(opened.lost.height > closed.lost.height, 'the rest shown');
      assert.ok(opened.all <= opened.panel / 3 + 1, `still a third at most: ${opened.all} of ${opened.panel}`);
      if (shots) execFileSync('import', ['-window', xid, join(shots, `panel-notices-open-${look}.png`)]);
    } finally {
      holder?.stdin.end('COMMIT;\n');
      if (holder) await new Promise((r) => holder.once('exit', r));
      await app.stop();
    }
  }
});
