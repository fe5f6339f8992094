// Every text another program copies comes back out as the same bytes, in the
// real program: its row holds it (or its start, cut and said, with the whole
// count), a search finds it, a paste from the panel hands another program the
// same bytes, Export as File writes them, and a copy the journal restores
// after a kill -9 is them too. The texts are a generated table: characters of
// every plane, surrogate pairs on both sides of each bound a long text meets
// on its way (the pieces of a call, the texts held for the page, the start a
// long copy is read by, the row's cut), marks, bidi controls, NUL, line ends,
// bytes that are no UTF-8, and sizes from one unit to 60 MB. xclip sends
// UTF-8, which cannot hold half of a character (a lone surrogate): such a
// text reaches native code only from a page, and is refused there.
import { test as nodeTest, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { BUILD, makeProfile, startApp, waitFor } from './harness.mjs';
import { canWrite, clipboardKit, q } from './clipboardKit.mjs';
import { SEARCH_INPUT } from './panelKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 600000 }, fn);

// Bounds, not speed checks: tens of megabytes cross the X server, the page
// and SQLite in tens of seconds on a loaded machine.
const LONG_MS = 240000;

// The bounds a text meets, as the build sets them.
const MAX_CALL_MB = Number(/^TERVOX_MAX_CALL_MB:STRING=(\d+)$/m.exec(readFileSync(join(BUILD, 'CMakeCache.txt'), 'utf8'))?.[1] ?? 48);
const PIECE = 2 ** 20; // a long call's JSON text goes in pieces of this many UTF-16 units
const START = 32768; // a longer copy is read by its start, the whole named by a token
const HELD = 8 * 2 ** 20; // texts of up to this many bytes are held for the page and by the clipboard
const ROW = MAX_CALL_MB * 2 ** 20 - 64 * 1024; // the most of a text a row keeps, in UTF-16 units

const E = '\u{1F600}';
const APP_ID = 'ai.tervox.agent';

let app;
let profile;
const kit = clipboardKit('copy-exact', () => profile);
const { dbFile, sql } = kit;
/**
 * Copies as another program does: xclip owns CLIPBOARD with UTF8_STRING.
 * Each copy is followed until the program has read it (its row, or its
 * change held) before the next, which proves xclip took the clipboard; a
 * look of our own at a long copy meanwhile would race the program's read.
 */
let offered = null;
const offer = (bytes) => {
  // The one before has been read by now.
  if (offered) rmSync(offered, { force: true });
  offered = join(kit.work, `offer-${Date.now()}-${Math.random().toString(16).slice(2)}`);
  writeFileSync(offered, bytes);
  execFileSync('xclip', ['-selection', 'clipboard', '-t', 'UTF8_STRING', '-i', offered], { stdio: 'ignore' });
};

// ---------------------------------------------------------------- the table

const cases = [];
let serial = 0;
/** A case: the bytes xclip offers; `needle`, what the search is given (by default the case's last tag the row keeps). */
const add = (name, bytes, { needle, tags } = {}) => cases.push({ name, bytes, needle, tags });
/** `body` between a start tag and an end tag of its own, so that every text differs and a search finds each. */
function tagged(name, body, { raw } = {}) {
  const n = ++serial;
  const [head, tail] = [`[s${n}]`, `[e${n}]`];
  const bytes = raw ? Buffer.concat([Buffer.from(head), raw, Buffer.from(tail)]) : Buffer.from(head + body + tail, 'utf8');
  add(name, bytes, { tags: [head, tail] });
}
/** `text` cut or padded with `fill` to exactly `n` UTF-16 units (`fill` holds no pairs). */
const fillTo = (n, fill) => fill.repeat(Math.ceil(n / fill.length) + 1).slice(0, n);
/**
 * A text of `total` units with three pairs near unit `bound`: with `split`,
 * one pair's halves lie on the two sides of the bound (units bound-1 and
 * bound); without, a pair ends right before it.
 */
function across(name, bound, split, total, fill = 'line \r\n\t') {
  const n = ++serial;
  const [head, tail] = [`[s${n}]`, `[e${n}]`];
  const at = bound - (split ? 3 : 4);
  const text = head + fillTo(at - head.length, fill) + E.repeat(3) + fillTo(total - at - 6 - tail.length, fill) + tail;
  assert.equal(text.length, total);
  add(name, Buffer.from(text, 'utf8'), { tags: [head, tail] });
}
/**
 * A text of pairs, `bytes` of UTF-8 long; with `straddle`, one pair's four
 * bytes begin that many bytes before byte `across` (so the pairs start at
 * the other parity of units for 1 than for 2).
 */
function pairsOfBytes(name, bytes, { across: bound, straddle } = {}) {
  const n = ++serial;
  const [head, tail] = [`[s${n}]`, `[e${n}]`];
  const lead = bound ? (((bound - head.length - straddle) % 4) + 4) % 4 : 0;
  const room = bytes - head.length - tail.length - lead;
  const text = head + 'a'.repeat(lead) + E.repeat(Math.floor(room / 4)) + 'a'.repeat(room % 4) + tail;
  assert.equal(Buffer.byteLength(text), bytes);
  add(name, Buffer.from(text, 'utf8'), { tags: [head, tail] });
}

// One unit, one pair, one character of marks: the text is its own search term.
add('one unit', Buffer.from('x'), { needle: 'x' });
add('one pair', Buffer.from(E), { needle: E });
add('a letter and its combining mark', Buffer.from('e\u0301'), { needle: 'e\u0301' });
add('a Hebrew letter with its points', Buffer.from('\u05e9\u05c1\u05b8'), { needle: '\u05e9\u05c1\u05b8' });
tagged('a character of every plane', Array.from({ length: 17 }, (_, p) => String.fromCodePoint(p * 0x10000 + (p ? 0x100 : 0x5d0))).join(' ') + ' \u{10FFFF}');
tagged('the replacement character, a byte-order mark and noncharacters', '\ufeff\ufffd\ufffe\uffff\u{1FFFE}\u{10FFFE}');
tagged('stacked combining marks', 'Z' + '\u0300\u0301\u0302\u0303\u0308\u030a\u0327\u0328'.repeat(40));
tagged('joined emoji, flags and skin tones', '\u{1F469}\u200d\u{1F469}\u200d\u{1F467}\u200d\u{1F466} \u{1F1EE}\u{1F1F1}\u{1F1FA}\u{1F1F3} \u{1F44D}\u{1F3FD} \u0031\ufe0f\u20e3');
tagged('right-to-left text and bidi controls', '\u05e9\u05dc\u05d5\u05dd \u200fabc\u200e \u0645\u0631\u062d\u0628\u0627 \u202bembedded\u202c \u2066isolated\u2069 \u202eoverride\u202c \u061c\u2067x\u2068y\u2069');
tagged('a NUL inside: the text up to it', 'before\0after');
tagged('line ends of every kind', 'a\r\nb\nc\rd\n\r\r\n\r\n\r\r\r\n\u2028e\u2029f\u0085g\n');
tagged('control characters', Array.from({ length: 31 }, (_, i) => String.fromCharCode(i + 1)).join('') + '\x7f' + Array.from({ length: 32 }, (_, i) => String.fromCharCode(0x80 + i)).join(''));
tagged('text that looks like JSON and its escapes', '"\\u0000\\ud83d\\ude00\\"}]{"cmd":"plugin:x|y","held":[[["value"],1]]}\\\\');
// UTF-8 has no form for half of a character: xclip can only send bytes that
// are no UTF-8 at all, which every path repairs by one rule.
tagged('bytes that are no UTF-8, a surrogate written out among them', null, {
  raw: Buffer.from([0x61, 0xff, 0xfe, 0x62, 0xc0, 0xaf, 0xe2, 0x82, 0x63, 0xed, 0xa0, 0x80, 0xed, 0xb8, 0x80, 0xf4, 0x90, 0x80, 0x80, 0x64, 0xf0, 0x9f, 0x98]),
});
tagged('a kilobyte of mixed scripts', fillTo(1024, `abc \u05d0\u05d1 ${E} \u4e2d\u6587 \u0645\u0631 e\u0301\n`));
// Read whole up to the start's length, by its start past it.
for (const split of [true, false]) across(`a pair ${split ? 'across' : 'ending at'} the start a long copy is read by`, START, split, START + 40);
tagged('exactly the start long, a pair last', fillTo(START - 2 - 10, 'ab') + E);
tagged('one unit past the start, a pair last', fillTo(START - 1 - 10, 'ab') + E);
// Pairs alone, longer than a piece of a call: held, so the page names it by number.
pairsOfBytes("pairs alone, longer than a piece of a call", 4 * PIECE + 40);
// As long as a held text may be, and just past it, where texts cross in pieces.
pairsOfBytes('pairs alone, exactly as long as a held text may be', HELD);
for (const straddle of [1, 2]) pairsOfBytes(`pairs alone, one across the held texts' bound (${straddle} bytes before it)`, HELD + 4096, { across: HELD, straddle });
// Past the row's cut: the start kept and the cut said; 60 MB in all for one.
across('60 MB, a pair across the row\'s cut', ROW, true, 60000000);
across('a pair ending at the row\'s cut', ROW, false, ROW + 1000);

/** What a row keeps of `bytes`: its text by the one repair rule, up to a NUL, its start past the row's cut. */
function rowOf(bytes) {
  let text = bytes.toString('utf8');
  const nul = text.indexOf('\0');
  if (nul >= 0) text = text.slice(0, nul);
  const count = text.length;
  if (count <= ROW) return { text, count, cut: false };
  const high = text.charCodeAt(ROW - 1);
  return { text: text.slice(0, high >= 0xd800 && high <= 0xdbff ? ROW - 1 : ROW), count, cut: true };
}

// ---------------------------------------------------------------- the program

const downloads = () => join(profile.home, 'Downloads');
const lastRowid = () => sql('SELECT coalesce(max(rowid), 0) AS n FROM history')[0].n;
const rowAfter = (rowid) => sql(`SELECT rowid, id, count, subtype FROM history WHERE rowid > ${rowid} ORDER BY rowid DESC LIMIT 1`)[0];
/** A row's value as SQLite holds it, byte for byte. */
function rowBytes(id) {
  const file = join(kit.work, `row-${id}`);
  execFileSync('sqlite3', ['-cmd', '.timeout 5000', dbFile(), `SELECT writefile(${q(file)}, value) FROM history WHERE id = ${q(id)};`], { stdio: 'ignore' });
  const bytes = readFileSync(file);
  rmSync(file);
  return bytes;
}
const clipboardTargets = () => {
  try {
    return execFileSync('xclip', ['-selection', 'clipboard', '-o', '-t', 'TARGETS'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch {
    return '';
  }
};
/** What another program pastes: the clipboard's UTF-8 text, byte for byte. */
const pasted = () => execFileSync('xclip', ['-selection', 'clipboard', '-o', '-t', 'UTF8_STRING'], { maxBuffer: 256 << 20 });
// The program offers more text forms than xclip, which offers only the one it was given.
const programOwnsClipboard = () => clipboardTargets().includes('text/plain;charset=utf-8');

const search = (text) =>
  app.call('main', `const i = document.querySelector(${JSON.stringify(SEARCH_INPUT)});
     i.focus(); i.select(); document.execCommand('insertText', false, ${JSON.stringify(text)}); i.blur(); return i.value;`);
const cardShown = (id) => app.call('main', `return !!document.querySelector('[data-entry-id=${JSON.stringify(id)}] .history-item')`);

/** Exports row `id` as the panel's Export as File does: its whole value read back, then written by `write_text_file`. */
function exportRow(id, path) {
  return app.call('main', `
    const ipc = window.__TERVOX_IPC__;
    const db = await ipc.invoke('plugin:sql|load', { db: ${JSON.stringify(`sqlite:${dbFile()}`)} });
    const [row] = await ipc.invoke('plugin:sql|select', { db, query: 'SELECT value FROM history WHERE id = ?;', values: [${JSON.stringify(id)}] });
    await ipc.invoke('plugin:fs|write_text_file', { path: ${JSON.stringify(path)}, data: row.value });
    return row.value.length;`);
}

const sameBytes = (got, want, what) => {
  if (got.equals(want)) return;
  let at = 0;
  while (at < got.length && at < want.length && got[at] === want[at]) at++;
  assert.fail(`${what}: ${got.length} bytes where ${want.length} were wanted, first difference at byte ${at}`);
};

/**
 * Copies `bytes` as another program does and follows it through: the row,
 * a search, a paste from the panel and an export. Answers the row.
 */
async function roundTrip({ name, bytes, needle, tags }) {
  const timeout = bytes.length > 2 ** 20 ? LONG_MS : 20000;
  const before = lastRowid();
  offer(bytes);
  const want = rowOf(bytes);
  const row = await waitFor(() => rowAfter(before), { what: `the row of ${name}`, timeout });
  const wantBytes = Buffer.from(want.text, 'utf8');
  sameBytes(rowBytes(row.id), wantBytes, `the row of ${name}`);
  assert.equal(row.count, want.count, `the count of ${name}`);
  assert.equal(row.subtype === 'cut', want.cut, `${name} said cut: ${row.subtype}`);

  // The last tag the row keeps, or the text itself.
  const term = needle ?? tags.findLast((t) => want.text.includes(t));
  await search(term);
  await waitFor(() => cardShown(row.id), { what: `${name} found by "${term}"`, timeout });

  await app.call('main', `document.querySelector('[data-entry-id=${JSON.stringify(row.id)}] .history-item').click(); return true;`);
  await waitFor(programOwnsClipboard, { what: `${name} pasted from the panel`, timeout });
  sameBytes(pasted(), wantBytes, `${name} as another program pastes it`);

  const file = join(downloads(), `export-${row.id}.txt`);
  await exportRow(row.id, file);
  sameBytes(readFileSync(file), wantBytes, `${name} exported`);
  rmSync(file);
  return row;
}

before(async () => {
  profile = makeProfile({ home: true });
  mkdirSync(downloads(), { recursive: true });
  app = await startApp({ profile });
  await waitFor(() => dbFile() && sql("SELECT name FROM sqlite_master WHERE name = 'history'").length, { what: 'history table', timeout: 30000 });
  await waitFor(() => app.call('main', `return !!document.querySelector('[data-testid="history-list"]')`), { what: 'clipboard panel', timeout: 60000 });
});
after(async () => {
  kit.end();
  await app?.stop();
});

test('a text of 6,000,000 units of emoji and letters: row, paste and export, byte for byte', async () => {
  // 2,000,000 times a pair and a letter: the pieces of its calls end at every place of a pair.
  const text = `${E}a`.repeat(2000000);
  const row = await roundTrip({ name: 'the emoji text', bytes: Buffer.from(text, 'utf8'), needle: `a${E}a${E}a` });
  assert.equal(row.count, 6000000);
});

for (const c of cases) test(`the same bytes out as in: ${c.name}`, () => roundTrip(c));

test('a text of a page holding half of a character is refused, never stored or written with a stand-in', async () => {
  const file = join(downloads(), 'half.txt');
  const before = lastRowid();
  offer(Buffer.from('left on the clipboard'));
  await waitFor(() => rowAfter(before), { what: 'the row of the copy before' });
  const tried = await app.call('main', `
    const ipc = window.__TERVOX_IPC__;
    const refusal = (p) => p.then(() => 'taken', (e) => String(e));
    return {
      write: await refusal(ipc.invoke('plugin:mor-clipboard|write_text', { value: 'keep \\ud83d' })),
      file: await refusal(ipc.invoke('plugin:fs|write_text_file', { path: ${JSON.stringify(file)}, data: '\\ude00 alone' })),
      long: await refusal(ipc.invoke('plugin:fs|write_text_file', { path: ${JSON.stringify(file)}, data: 'x'.repeat(${PIECE * 2}) + '\\ud83d' })),
      pair: await refusal(ipc.invoke('plugin:fs|write_text_file', { path: ${JSON.stringify(file)}, data: '\\ud83d\\ude00' })),
    };`);
  const why = 'call refused: a text in it holds half of a character (a lone surrogate)';
  assert.deepEqual(tried, { write: why, file: why, long: why, pair: 'taken' });
  assert.equal(readFileSync(file, 'utf8'), E);
  assert.equal(pasted().toString(), 'left on the clipboard', 'the clipboard was left as it was');
});

test('an event between two pages carries its texts whole', async () => {
  const texts = cases.filter((c) => c.bytes.length < 4096).map((c) => c.bytes.toString('utf8'));
  await app.call('main', `
    window.__exactEvents = [];
    const deliver = window.__TERVOX_EVENT__;
    window.__TERVOX_EVENT__ = (m) => { if (m.event === 'exact-texts') window.__exactEvents.push(m.payload); return deliver(m); };
    await window.__TERVOX_IPC__.invoke('plugin:event|listen', { event: 'exact-texts' });
    return true;`);
  // A long one as well, in pieces on its way from the page.
  await app.call('preference', `
    const texts = ${JSON.stringify(texts)};
    await window.__TERVOX_IPC__.invoke('plugin:event|emit_to', { target: 'main', event: 'exact-texts', payload: { texts, long: '${E}a'.repeat(${PIECE}) } });
    return true;`);
  const got = await waitFor(() => app.call('main', `
    const [p] = window.__exactEvents;
    return p && { texts: p.texts, long: p.long === '${E}a'.repeat(${PIECE}), length: p.long.length };`), { what: 'the event' });
  assert.deepEqual(got, { texts, long: true, length: 3 * PIECE });
});

test('copies the journal restores after a kill -9 are the same bytes', async () => {
  const journaled = [
    ...cases.filter((c) => c.bytes.length < 4096 && c.tags),
    // Read by its start, and past the held texts' bound.
    { name: 'pairs past the start', text: `${E}b`.repeat(START) },
    { name: 'pairs past the held bound', text: `${E}c`.repeat(HELD / 5 + 7) },
  ].map((c, i) => {
    // Tags of their own: the table's copies are rows already.
    const head = `[j${i}]`;
    const bytes = Buffer.concat([Buffer.from(head), c.bytes ? c.bytes.subarray(c.tags?.[0].length ?? 0) : Buffer.from(c.text, 'utf8')]);
    return { name: c.name, head, bytes };
  });
  const db = dbFile();
  const holder = spawn('sqlite3', [db], { stdio: ['pipe', 'ignore', 'ignore'] });
  holder.stdin.write('BEGIN EXCLUSIVE;\n');
  await waitFor(() => !canWrite(db), { what: 'another program holding the history' });
  const held = async () => {
    const r = await app.invoke('main', 'plugin:mor-clipboard|held_changes');
    assert.ok(r.ok, r.error);
    return r.value.changes.length;
  };
  try {
    const already = await held();
    for (const [i, c] of journaled.entries()) {
      offer(c.bytes);
      // Each read before the next copy takes the clipboard.
      await waitFor(async () => (await held()) === already + i + 1, { what: `${c.name} held`, timeout: LONG_MS });
    }
    app.child.kill('SIGKILL');
    await app.exitPromise;
  } finally {
    holder.stdin.end('ROLLBACK;\n');
    await new Promise((r) => holder.once('exit', r));
  }
  assert.ok(existsSync(join(profile.data, APP_ID, 'clipboard-held.journal')), 'the journal kept them');
  app = await startApp({ profile });
  for (const c of journaled) {
    const want = rowOf(c.bytes);
    const row = await waitFor(() => sql(`SELECT id, count FROM history WHERE search LIKE ${q(`${c.head}%`)}`)[0], { what: `${c.name} restored`, timeout: LONG_MS });
    sameBytes(rowBytes(row.id), Buffer.from(want.text, 'utf8'), `${c.name} restored`);
    assert.equal(row.count, want.count, `the count of ${c.name} restored`);
  }
});
