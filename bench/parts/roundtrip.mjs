// One page→native→page round trip of a command answered inline: the floor
// under every query a copy or a keystroke makes. Timed in batches of 20,
// since the page's clock is coarse.
import { R, measuring, stats, f } from '../kit.mjs';

export async function measureRoundTrip(app) {
  measuring('native call round trip');
  const rt = await app.ctl.call('main', `const t = []; for (let b = 0; b < 10; b++) { const s = performance.now(); for (let i = 0; i < 20; i++) await window.__TERVOX_IPC__.invoke('plugin:mor-locale|get_locale', {}); t.push((performance.now() - s) / 20); } return t;`).catch(() => null);
  if (rt) R.roundTrip = stats(rt);
}

export function roundTripRows({ row }) {
  row(['native call round trip (inline command, mean of 20)', R.roundTrip?.n ?? 0, f(R.roundTrip?.median), f(R.roundTrip?.p95), '']);
}
