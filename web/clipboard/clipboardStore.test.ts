import { beforeEach, expect, it } from 'vitest';
import { subscribe } from 'valtio';
import { resetStores } from '../shell/testing/mocks';
import { clipboardStore } from './clipboardStore';

beforeEach(resetStores);

it('places the panel at the cursor, floating, and shows only the copy button by default', () => {
  expect(clipboardStore.window).toEqual({ style: 'float', position: 'follow', backTop: true, showAll: true });
  expect(clipboardStore.content.operationButtons).toEqual(['copy']);
  expect(clipboardStore.history).toEqual({ duration: 1, unit: 1, maxCount: 10 });
});

it('tells a subscriber of three changes in one turn once', async () => {
  let calls = 0;
  const stop = subscribe(clipboardStore, () => calls++);
  clipboardStore.content.autoSort = true;
  clipboardStore.audio.copy = true;
  clipboardStore.window.position = 'center';
  await new Promise((r) => setTimeout(r, 0));
  stop();
  expect(calls).toBe(1);
});
