// Copies one after another as fast as xclip makes them: how many became rows,
// and the listener's time from each change's notice to its first request to
// the owner (test program marks). A copy replaced before that request is
// most often lost, since its owner lets it go once another program owns the
// clipboard.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { R, Sqlite, f, findDb, log, measuring, nativeMarks, sleep, stats, until, now } from '../kit.mjs';

const COPIES = 300;
const ROWS_NEEDED = 299;

export async function measureBurst(app, workDir) {
  const db = await until(() => findDb(app.profile), { timeout: 15000, interval: 100, what: 'history database' }).catch(() => null);
  if (!db) return null;
  const sq = new Sqlite(db);
  const tag = `burst-${Date.now()}`;
  const rows = async () => Number(await sq.query(`SELECT count(*) FROM history WHERE value LIKE '${tag} %'`));
  await nativeMarks(app);
  measuring(`${COPIES} copies one after another`);
  const t0 = now();
  for (let i = 0; i < COPIES; i++) {
    const file = join(workDir, `burst-${i}`);
    writeFileSync(file, `${tag} ${i}`);
    // xclip returns once its background copy owns the clipboard.
    execFileSync('xclip', ['-selection', 'clipboard', '-t', 'UTF8_STRING', '-i', file], { stdio: 'ignore' });
  }
  const made = now() - t0;
  // Done once the count stays for two seconds.
  let kept = await rows(), still = now();
  while (now() - still < 2000 && now() - t0 < 60000) {
    await sleep(100);
    const n = await rows();
    if (n !== kept) { kept = n; still = now(); }
  }
  const { listener } = await nativeMarks(app);
  sq.close();
  const noticed = new Map(), waits = [];
  for (const m of listener) {
    if (m.mark === 'noticed' && !noticed.has(m.change)) noticed.set(m.change, m.at);
    if (m.mark === 'requested' && noticed.has(m.change)) waits.push(m.at - noticed.get(m.change));
  }
  log(`burst: ${kept} rows of ${COPIES} copies made in ${made.toFixed(0)} ms`);
  return { kept, made, unasked: noticed.size - waits.length, notices: noticed.size, wait: stats(waits) };
}

export function burstRows({ row }) {
  const b = R.burst;
  if (!b) return;
  row([`${COPIES} copies one after another (${b.made.toFixed(0)} ms), rows`, 1, String(b.kept), '', b.kept >= ROWS_NEEDED ? `≥ ${ROWS_NEEDED} ok` : `≥ ${ROWS_NEEDED} MISSED`]);
  row([`↳ listener: X notice → read request (${b.notices} notices, ${b.unasked} never asked)`, b.wait.n, f(b.wait.median), f(b.wait.p95), '']);
}
