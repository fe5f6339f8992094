// Each figure beside the engine alone of the same run: what the program adds
// to what no page of this engine can go below, held to its target.
import { R } from '../kit.mjs';
import { CPU_BUDGET_PCT, OWN_PSS_BUDGET_MIB, WAKEUP_BUDGET_PER_S } from './idle.mjs';

const ratio = (a, b) => (Number.isFinite(a) && Number.isFinite(b) && b > 0 ? a / b : undefined);
const held = (v, ok) => (v === undefined ? 'no data' : ok ? 'ok' : 'MISSED');

// [figure, program, engine alone, ratio or difference, target, verdict]
function ratioTable() {
  const rows = [];
  const times = (name, prog, floorFig, limit) => {
    const r = ratio(prog, floorFig);
    rows.push([name, prog?.toFixed(1), floorFig?.toFixed(1), r === undefined ? 'n/a' : `${r.toFixed(2)}×`, `≤ ${limit.toFixed(1)}×`, held(r, r <= limit)]);
  };
  times('cold start → studio painted, ms (engine: small page painted)', R.cold?.median, R.floor?.painted.median, 2.0);
  times("X notice → row committed, short text, ms (engine: event → page's call received)", R.copy?.text?.stages?.noticeToRow?.median, R.floor?.event.median, 2.5);
  const idle = R.idle, rest = R.floorRest;
  const absolute = (name, prog, floorFig, digits, limit, unit) => {
    const r = ratio(prog, floorFig);
    rows.push([name, prog?.toFixed(digits), floorFig?.toFixed(digits), r === undefined ? 'n/a' : `${r.toFixed(2)}×`, `≤ ${limit}${unit}`, held(prog, prog <= limit)]);
  };
  absolute('idle CPU, % of one core', idle?.cpu, rest?.cpu, 3, CPU_BUDGET_PCT, ' %');
  absolute('idle wake-ups per second', idle?.perSec, rest?.perSec, 2, WAKEUP_BUDGET_PER_S, '/s');
  const pss = idle?.mem.total / 1024, floorPss = R.floorMem?.total / 1024;
  const own = Number.isFinite(pss) && Number.isFinite(floorPss) ? pss - floorPss : undefined;
  rows.push(['idle memory, PSS MiB', pss?.toFixed(1), floorPss?.toFixed(1), own === undefined ? 'n/a' : `+${own.toFixed(1)} MiB`, `≤ +${OWN_PSS_BUDGET_MIB} MiB`, held(own, own <= OWN_PSS_BUDGET_MIB)]);
  const uss = idle?.mem.uss / 1024, floorUss = R.floorMem?.uss / 1024;
  if (Number.isFinite(uss) && Number.isFinite(floorUss)) rows.push(['  its private pages (USS), MiB', uss.toFixed(1), floorUss.toFixed(1), `+${(uss - floorUss).toFixed(1)} MiB`, '', '']);
  return rows;
}

export function ratioDetails({ lines, row }) {
  const rows = ratioTable();
  if (!rows.some((r) => r[1] !== undefined)) return;
  lines.push('against the engine alone, same run:', '');
  row(['figure', 'program', 'engine alone', 'ratio', 'target', '']);
  row(['---', '---:', '---:', '---:', '---', '---']);
  for (const r of rows) row(r.map((c) => c ?? 'n/a'));
  lines.push('');
}
