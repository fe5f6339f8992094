// The drain's steps, each a plain function with its cases, and the 200 ms
// repeat rule.
import { describe, expect, it, vi } from 'vitest';

vi.mock('../platform/sql', () => ({}));
vi.mock('../platform/fs', () => ({}));
vi.mock('../platform/app', () => ({}));
vi.mock('../platform/path', () => ({}));

import type { ClipboardChange } from '../platform/clipboard';
import type { ReadEntry } from './read';
import {
  createRepeatFilter,
  deepEqual,
  judgeFailure,
  RETRY_DELAYS_MS,
  retryPause,
  settleRound,
  toldChanges,
  UNKNOWN_FAILURE_TRIES,
  type FailureOutlook,
  type QueuedChange,
} from './watcher';

const text = (value: string): ReadEntry => ({ type: 'text', group: 'text', value, search: value, count: value.length, subtype: undefined });

describe('the steps of the drain', () => {
  it.each([
    // [outlook, earlier failures of no known kind, judged]
    ['passes', 0, 'hold'],
    ['never', 0, 'give-up'],
    ['unknown', 0, 'hold'],
    ['unknown', UNKNOWN_FAILURE_TRIES - 2, 'hold'],
    ['unknown', UNKNOWN_FAILURE_TRIES - 1, 'give-up'],
  ] as const)('judges a failure that %s after %i unknown ones: %s', (kind, before, judged) => {
    const tries = new Map(before > 0 ? [[7, before]] : []);
    expect(judgeFailure(kind as FailureOutlook, 7, tries)).toBe(judged);
  });

  it('counts unknown failures by change, and not those of a known kind', () => {
    const tries = new Map<number, number>();
    judgeFailure('unknown', 1, tries);
    judgeFailure('passes', 1, tries);
    judgeFailure('unknown', 2, tries);
    expect([...tries]).toEqual([[1, 1], [2, 1]]);
  });

  it('pauses longer while a failure lasts, the last pause repeated', () => {
    expect([0, 1, 2, 3, 4, 5, 50].map(retryPause)).toEqual([...RETRY_DELAYS_MS, RETRY_DELAYS_MS.at(-1), RETRY_DELAYS_MS.at(-1)]);
  });

  it.each([
    // [case, settled, events told (seq, with time?), listed without asking]
    ['nothing settled yet', undefined, [[1, true]], undefined],
    ['the next changes, each with its time', 1, [[2, true], [3, true]], [2, 3]],
    ['a gap the events skipped', 1, [[3, true]], undefined],
    ['a change told without its time', 1, [[2, false]], undefined],
    ['no change after the settled one', 3, [[2, true], [3, true]], undefined],
  ] as const)('lists from the events alone: %s', (_name, settled, told, listed) => {
    const announced = new Map<number, ClipboardChange>(
      told.map(([seq, timed]) => [seq, timed ? { seq, time: seq * 10, text: `t${seq}` } : { seq }]),
    );
    const list = toldChanges(announced, settled);
    expect(list?.map((c) => c.seq)).toEqual(listed);
    if (list) expect(list[0]).toEqual({ seq: list[0].seq, time: list[0].seq * 10, text: `t${list[0].seq}` });
    // What the events said up to the settled change is forgotten.
    if (settled !== undefined) expect([...announced.keys()].every((seq) => seq > settled)).toBe(true);
  });

  const item = (seq: number): QueuedChange => ({ seq, change: { seq }, taken: { write: async () => {} } });
  const lock = new Error('locked');
  const refused = new Error('too large');
  it.each([
    // [case, each row's outcome ('ok', 'lock', 'refused'), written or let go, given up, held]
    ['all written', ['ok', 'ok'], [1, 2], [], []],
    ['a held row keeps the failed ones after it', ['ok', 'lock', 'lock'], [1], [], [2, 3]],
    ['a row written after a held one stays written', ['lock', 'ok'], [2], [], [1]],
    ['a refused row is given up and the next written', ['refused', 'ok'], [1, 2], [1], []],
    ['a refused row after a held one is held with it', ['lock', 'refused'], [], [], [1, 2]],
  ] as const)('settles a round of writes: %s', (_name, outcomes, done, givenUp, held) => {
    const round = outcomes.map((_, n) => item(n + 1));
    const settled = settleRound(
      round,
      outcomes.map((o) => (o === 'ok' ? null : { error: o === 'lock' ? lock : refused })),
      (_item, error) => (error === refused ? 'give-up' : 'hold'),
    );
    expect(settled.done.map((i) => i.seq)).toEqual(done);
    expect(settled.givenUp.map((g) => g.item.seq)).toEqual(givenUp);
    expect(settled.held.map((i) => i.seq)).toEqual(held);
  });
});

describe('the 200 ms repeat rule', () => {
  type Step = [number, ReadEntry | 'undo' | 'undo A' | 'undo B' | 'settle A' | 'settle B'];
  function run(steps: Step[]) {
    let t = 0;
    const filter = createRepeatFilter(() => t);
    const got: string[] = [];
    for (const [at, e] of steps) {
      t = at;
      if (e === 'undo') filter.undo();
      else if (e === 'undo A') filter.undo(A);
      else if (e === 'undo B') filter.undo(B);
      else if (e === 'settle A') filter.settle(A);
      else if (e === 'settle B') filter.settle(B);
      else filter(e, (x) => got.push(x.value));
    }
    return got;
  }
  const A = text('A');
  const B = text('B');
  const empty = text('');

  it.each([
    ['the first read always passes', [[5, A]], ['A']],
    ['the same content within 200 ms is dropped', [[1000, A], [1200, A]], ['A']],
    ['the same content after 200 ms passes', [[1000, A], [1250, A]], ['A', 'A']],
    ['different contents pass however close', [[1000, A], [1001, B], [1002, A]], ['A', 'B', 'A']],
    ['empty text never passes nor resets the memory', [[1000, A], [1050, empty], [1100, A]], ['A']],
    // A read whose row was not written is tried again at once: not its own repeat.
    ['a read undone does not make its next try a repeat', [[1000, A], [1001, 'undo'], [1050, A]], ['A', 'A']],
    ['undone, the read before still counts', [[1000, A], [1100, B], [1101, 'undo'], [1150, A]], ['A', 'B']],
    // A window's reads are all taken before the first one's write fails: undoing A forgets B too.
    ['undoing a read forgets the reads after it', [[1000, A], [1001, B], [1002, 'undo A'], [1050, A], [1060, B]], ['A', 'B', 'A', 'B']],
    // Written rows are let go; one written before a failed one still counts as the read before it.
    ['undone after the read before was written, that read still counts', [[1000, A], [1001, B], [1002, 'settle A'], [1003, 'undo B'], [1050, A]], ['A', 'B']],
    ['a read written after the one before it failed is forgotten with it', [[1000, A], [1001, B], [1002, 'settle B'], [1003, 'undo A'], [1050, B]], ['A', 'B', 'B']],
  ] as const)('%s', (_name, steps, expected) => {
    expect(run(steps as unknown as Step[])).toEqual(expected);
  });

  it('holds no read whose row is written, however many were copied', () => {
    const filter = createRepeatFilter(() => 0);
    const pending = text('pending');
    filter(pending, () => undefined);
    for (let i = 0; i < 50; i += 1) {
      const e = text('x'.repeat(1000) + i);
      filter(e, () => undefined);
      filter.settle(e);
    }
    // Behind an unwritten read, written ones wait: a failure of it undoes them too.
    expect(filter.held()).toBe(51);
    filter.settle(pending);
    expect(filter.held()).toBe(0);
  });

  it('drops HTML with empty plain text but never a zero-sized image or file list', () => {
    const got: string[] = [];
    const filter = createRepeatFilter(() => 0);
    filter({ ...text(''), type: 'html', value: '<p></p>' }, (e) => got.push(e.type));
    filter({ type: 'image', group: 'image', value: 'x.png', search: '', count: 0, width: 1, height: 1 }, (e) => got.push(e.type));
    expect(got).toEqual(['image']);
  });

  it('tells a key with no value from a missing key', () => {
    expect(deepEqual({ a: 1, s: undefined }, { a: 1 })).toBe(false);
    expect(deepEqual({ a: 1, b: [1] }, { b: [1], a: 1 })).toBe(true);
  });
});
