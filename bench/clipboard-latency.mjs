// Measures how long a copy by another program takes to become a history row
// and a panel card, for text and for a 4K image, and how long Alt+V takes to
// show or hide the panel. Run through bench/clipboard-latency.sh.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, readdirSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, makeProfile, windowInfo, sleep, fixture } from '../tests/e2e/harness.mjs';

const N = Number(process.env.COPIES || 100);
const work = mkdtempSync(join(tmpdir(), 'tervox-bench-'));
const owner = fixture('clip-owner');

const profile = makeProfile();
const app = await startApp({ profile });
const dir = join(profile.data, 'ai.tervox.agent');
let db;
while (!db) {
  db = existsSync(dir) && readdirSync(dir).find((f) => f.endsWith('.db'));
  await sleep(100);
}
db = join(dir, db);
const count = (where) => Number(execFileSync('sqlite3', ['-cmd', '.timeout 5000', db, `SELECT COUNT(*) FROM history WHERE ${where}`], { encoding: 'utf8' }).trim());
const rowId = (where) =>
  execFileSync('sqlite3', ['-cmd', '.timeout 5000', db, `SELECT id FROM history WHERE ${where} ORDER BY rowid DESC LIMIT 1`], { encoding: 'utf8' }).trim();
const topCard = () => app.call('main', `return document.querySelector('[data-entry-id]')?.dataset.entryId ?? null`);
const owners = [];

async function own(target, file) {
  const p = spawn(owner, [target, file], { stdio: ['ignore', 'pipe', 'ignore'] });
  owners.push(p);
  await new Promise((r) => p.stdout.once('data', r));
}

async function until(fn, timeout = 20000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (await fn()) return performance.now();
    await sleep(2);
  }
  return NaN;
}

function stats(samples) {
  const s = samples.filter(Number.isFinite).sort((a, b) => a - b);
  const at = (p) => s[Math.min(s.length - 1, Math.floor(p * s.length))];
  return { n: s.length, lost: samples.length - s.length, median: at(0.5), p95: at(0.95) };
}

const results = [];
async function measure(name, make) {
  const toRow = [];
  const toCard = [];
  for (let i = 0; i < N; i += 1) {
    const { target, file, where } = make(i);
    const t0 = performance.now();
    await own(target, file);
    const tRow = await until(() => count(where) > 0);
    const id = rowId(where);
    const tCard = await until(async () => id && (await topCard()) === id);
    toRow.push(tRow - t0);
    toCard.push(tCard - t0);
  }
  results.push([`${name}: copy → row`, stats(toRow)], [`${name}: copy → card`, stats(toCard)]);
}

await measure('text', (i) => {
  const file = join(work, `t${i}`);
  const value = `bench text ${Date.now()} ${i}`;
  writeFileSync(file, value);
  return { target: 'UTF8_STRING', file, where: `value = '${value}'` };
});

await measure('4K image', (i) => {
  const file = join(work, `i${i}.png`);
  // A different picture each time, so each copy is a new row.
  execFileSync('convert', ['-size', '3840x2160', `gradient:#${(i * 2654435761 >>> 8).toString(16).padStart(6, '0').slice(0, 6)}-black`, file]);
  const last = Number(execFileSync('sqlite3', ['-cmd', '.timeout 5000', db, 'SELECT COALESCE(MAX(rowid), 0) FROM history'], { encoding: 'utf8' }).trim());
  return { target: 'image/png', file, where: `type = 'image' AND rowid > ${last}` };
});

const main = await app.xid('main');
const toggles = [];
for (let i = 0; i < N; i += 1) {
  const shown = windowInfo(main).mapped;
  const t0 = performance.now();
  execFileSync('xdotool', ['key', 'alt+v']);
  const t = await until(() => windowInfo(main).mapped !== shown, 5000);
  toggles.push(t - t0);
}
results.push(['panel toggle (Alt+V)', stats(toggles)]);

for (const p of owners) p.kill();
await app.stop();

const pad = (s, n) => String(s).padEnd(n);
const ms = (v) => (Number.isFinite(v) ? v.toFixed(1) : '-');
console.log(`${pad('measure', 28)}${pad('n', 6)}${pad('lost', 6)}${pad('median ms', 12)}p95 ms`);
for (const [name, s] of results) console.log(`${pad(name, 28)}${pad(s.n, 6)}${pad(s.lost, 6)}${pad(ms(s.median), 12)}${ms(s.p95)}`);
