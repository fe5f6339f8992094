// Cold start: the program spawned with empty folders until the studio window
// has rendered its root and painted a frame after it; on the way, the windows
// made (control socket up), the studio page's navigation start and its
// DOMContentLoaded.
import { R, RUNS, makeProfile, measuring, sleep, startApp, stats, f } from '../kit.mjs';

export async function measureCold() {
  const cold = [], shell = [], navs = [], dcls = [];
  for (let i = 0; i < RUNS.cold; i++) {
    measuring(`cold start (run ${i + 1} of ${RUNS.cold})`);
    const app = await startApp(makeProfile('cold'));
    cold.push(app.coldMs);
    shell.push(app.shellMs);
    navs.push(app.navMs);
    dcls.push(app.dclMs);
    R.cold = stats(cold); R.coldShell = stats(shell); R.coldNav = stats(navs); R.coldDcl = stats(dcls);
    await app.stop();
    await sleep(300);
  }
}

export function coldRows({ row, budget }) {
  row(['cold start→studio painted', R.cold?.n ?? 0, f(R.cold?.median), f(R.cold?.p95), budget(R.cold?.median, 1000)]);
  row(['  spawn→windows made (control socket up)', R.coldShell?.n ?? 0, f(R.coldShell?.median), f(R.coldShell?.p95), '']);
  row(["  spawn→studio page's navigation start", R.coldNav?.n ?? 0, f(R.coldNav?.median), f(R.coldNav?.p95), '']);
  row(['  spawn→studio DOMContentLoaded', R.coldDcl?.n ?? 0, f(R.coldDcl?.median), f(R.coldDcl?.p95), '']);
}
