// The test program's console switch: the pages' console lines on standard
// output, values other than strings as JSON.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startApp, waitFor } from './harness.mjs';

test('TERVOX_CONSOLE_TO_STDOUT prints console calls on standard output, objects as JSON', async () => {
  const app = await startApp({ env: { TERVOX_CONSOLE_TO_STDOUT: '1' } });
  try {
    await app.call('agent', `const loop = { name: 'loop' }; loop.self = loop;
      console.log('probe-log', { a: 1, list: [1, 'two'] }, 3, null, undefined);
      console.warn('probe-warn', loop);
      console.error('probe-error', new Error('broken'));
      return true;`);
    const lines = () => app.stdout.split('\n').filter((l) => l.includes('probe-'));
    await waitFor(() => lines().length === 3, { what: 'three console lines on standard output' });
    assert.deepEqual(lines(), [
      'CONSOLE agent log: probe-log {"a":1,"list":[1,"two"]} 3 null undefined',
      'CONSOLE agent warn: probe-warn [object Object]',
      'CONSOLE agent error: probe-error Error: broken',
    ]);
    assert.doesNotMatch(app.stderr, /probe-/);
  } finally {
    await app.stop();
  }
});
