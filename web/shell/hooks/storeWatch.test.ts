import { describe, expect, it } from 'vitest';
import { proxy } from 'valtio';
import { watchStoreKey } from './storeWatch';

describe('watching a store key', () => {
  const turn = () => new Promise((r) => setTimeout(r, 0));

  it('calls back at once, then only when the value really changes', async () => {
    const store = proxy({ language: 'he-IL' as string, other: 0 });
    const seen: string[] = [];
    const stop = watchStoreKey(store, 'language', (v) => seen.push(v));
    store.language = 'he-IL';
    await turn();
    store.other = 1;
    await turn();
    store.language = 'en-US';
    store.language = 'he-IL'; // and back within one turn
    await turn();
    store.language = 'en-US';
    await turn();
    stop();
    store.language = 'zh-CN';
    await turn();
    expect(seen).toEqual(['he-IL', 'en-US']);
  });
});
