import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync } from 'node:fs';
import { startApp, makeProfile, waitFor, sleep } from './harness.mjs';

// Two starts at the very same moment used to both find no listener, each
// replace the other's socket and run on with windows and a listener each.
test('two starts at the same moment leave one program, which gets the other\'s arguments', async () => {
  const rounds = 20;
  for (let round = 0; round < rounds; round++) {
    const profile = makeProfile();
    const [a, b] = await Promise.all([
      startApp({ profile, args: ['--round', String(round), '--from', 'a'], waitReady: false }),
      startApp({ profile, args: ['--round', String(round), '--from', 'b'], waitReady: false }),
    ]);
    try {
      const ended = await Promise.race([a.exitPromise.then(() => a), b.exitPromise.then(() => b)]);
      const survivor = ended === a ? b : a;
      assert.equal(ended.exited.code, 0, `round ${round}: the second start ends with 0; it said ${ended.stderr}`);
      await waitFor(() => survivor.stdout.includes('a new app instance was opened with'), {
        what: `round ${round}: the hand-over reaching the one left`,
      });
      const from = ended === a ? 'a' : 'b';
      assert.match(survivor.stdout, new RegExp(`opened with \\[.*"--from", "${from}"\\]`), `round ${round}`);
      // Still one a moment later: a late second listener would have shown by now.
      await sleep(300);
      assert.equal(survivor.exited, null, `round ${round}: the one left runs on; it said ${survivor.stderr}`);
    } finally {
      for (const p of [a, b]) if (!p.exited) p.child.kill('SIGTERM');
      await Promise.all([a.exitPromise, b.exitPromise]);
      rmSync(profile.base, { recursive: true, force: true });
    }
  }
});
