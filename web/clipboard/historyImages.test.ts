// Deleting and trimming rows, with the image files only they used.
// Over a real SQLite (testing/historyFakes).
import { describe, expect, it, vi } from 'vitest';

vi.mock('../platform/sql', async () => (await import('./testing/historyFakes')).platform.sql);
vi.mock('../platform/fsInfo', async () => (await import('./testing/historyFakes')).platform.fsInfo);
vi.mock('../platform/log', async () => (await import('./testing/historyFakes')).platform.log);
vi.mock('../platform/fs', async () => (await import('./testing/historyFakes')).platform.fs);
vi.mock('../platform/app', async () => (await import('./testing/historyFakes')).platform.app);
vi.mock('../platform/path', async () => (await import('./testing/historyFakes')).platform.path);

import { fake } from './testing/historyFakes';
import { entry, seed, useHistoryFixture } from './testing/historyFixture';
import { selectHistory } from './historyListing';
import { insertHistory } from './historyWrites';
import { deleteHistory, trimHistory } from './historyImages';

const { driver, files, remove } = fake;
useHistoryFixture();

describe('deleteHistory', () => {
  const image = (i: number, value: string) => entry(i, { type: 'image', group: 'image', value });
  const file = '/data/images/123.png';

  it('removes the row and its image file when no other row uses it', async () => {
    files.add(file);
    await insertHistory('history', image(1, '123.png'));
    await deleteHistory('history', { ...image(1, file) });
    expect(await selectHistory('history')).toEqual([]);
    expect(files.has(file)).toBe(false);
  });

  it('keeps an image file that another row still shows', async () => {
    files.add(file);
    await insertHistory('history', image(1, '123.png'));
    await insertHistory('history', image(2, '123.png'));
    await deleteHistory('history', image(1, '123.png'));
    expect(files.has(file)).toBe(true);
  });

  it.each(['../../.ssh/id_rsa', '/etc/passwd', '/data/images/../Tervox AI Studio.db', 'a\\..\\b'])(
    'deletes the row but never a file outside the images folder: %s',
    async (value) => {
      await insertHistory('history', image(1, value));
      await deleteHistory('history', image(1, value));
      expect(await selectHistory('history')).toEqual([]);
      expect(remove).not.toHaveBeenCalled();
    },
  );

  it('never touches a file for a text entry or a missing image', async () => {
    await insertHistory('history', entry(1));
    await deleteHistory('history', entry(1, { value: '123.png' }));
    await deleteHistory('history', image(2, '999.png'));
    expect(remove).not.toHaveBeenCalled();
  });
});

describe('trimHistory', () => {
  it.each([
    ['300 oldest favourites', 1200, (i: number) => i < 300, 200, 1000],
    ['1150 favourites', 1200, (i: number) => i < 1150, 200, 1150],
    ['exactly the limit', 1000, () => false, 0, 1000],
  ])('with %s', async (_name, rows, fav, answer, left) => {
    await seed(rows, fav);
    expect(await trimHistory(1000, true)).toBe(answer);
    const all = await selectHistory('history');
    expect(all).toHaveLength(left);
    expect(all.filter((r) => r.favorite).length).toBe(Array.from({ length: rows }, (_, i) => fav(i)).filter(Boolean).length);
  });

  it('deletes the oldest plain rows, with the limit bound', async () => {
    await seed(1200, (i) => i < 300);
    await trimHistory(1000, true);
    const left = new Set((await selectHistory('history')).map((r) => r.id));
    expect(left.has('id299')).toBe(true);
    expect(left.has('id499')).toBe(false);
    expect(left.has('id500')).toBe(true);
    const del = driver.statements.find((s) => s.query.startsWith('DELETE'))!;
    expect(del.values).toEqual([1000]);
    expect(del.query).toMatch(/LIMIT max\(0, \(SELECT COUNT\(\*\) FROM history\) - \?\)\);$/);
  });

  it('trims run at once, from the same count, delete the excess only once', async () => {
    await seed(1200);
    await Promise.all([trimHistory(1000, true), trimHistory(1000, true), trimHistory(1000, true)]);
    expect(await selectHistory('history')).toHaveLength(1000);
  });
});

describe('trimming image entries', () => {
  it('removes the files only trimmed rows used', async () => {
    await seed(1000);
    const old = (i: number, value: string) => entry(i - 100, { type: 'image', group: 'image', value, id: `img${i}` });
    files.add('/data/images/gone.png');
    files.add('/data/images/shared.png');
    await insertHistory('history', old(1, 'gone.png'));
    await insertHistory('history', old(2, 'shared.png'));
    await insertHistory('history', entry(5000, { type: 'image', group: 'image', value: '/data/images/shared.png', id: 'newest' }));
    expect(await trimHistory(1000, true)).toBe(3);
    expect([...files]).toEqual(['/data/images/shared.png']);
  });
});
