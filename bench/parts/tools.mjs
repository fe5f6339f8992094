// The start-up of the helpers whose start sits inside the latencies
// (hyperfine's figure), printed at the end.
import { execFileSync } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { QUICK, R, f, log, stats } from '../kit.mjs';

export async function toolOverhead() {
  // hyperfine's figure for the helpers whose start-up sits inside the latencies above.
  const out = {};
  const cmds = { 'xdotool key (no-op key)': 'xdotool key shift' };
  for (const [name, cmd] of Object.entries(cmds)) {
    const json = join(tmpdir(), `hyperfine-${process.pid}-${Object.keys(out).length}.json`);
    try {
      execFileSync('hyperfine', ['--runs', QUICK ? '5' : '20', '--warmup', '2', '-N', '--export-json', json, cmd], { stdio: 'ignore', timeout: 120000 });
      const r = JSON.parse(readFileSync(json, 'utf8')).results[0];
      out[name] = { median: r.median * 1000, p95: stats(r.times.map((t) => t * 1000)).p95, n: r.times.length };
      rmSync(json, { force: true });
    } catch (e) { log(`hyperfine ${name}: ${e.message.split('\n')[0]}`); }
  }
  return out;
}

export function toolDetails({ lines }) {
  if (!R.tools || !Object.keys(R.tools).length) return;
  lines.push('helper start-up inside the figures (hyperfine):');
  for (const [n, t] of Object.entries(R.tools)) lines.push(`    ${n}: median ${f(t.median)} ms, p95 ${f(t.p95)} ms (${t.n} runs)`);
}
