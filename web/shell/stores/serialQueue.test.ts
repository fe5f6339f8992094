import { describe, expect, it } from 'vitest';
import { serialQueue } from './serialQueue';

describe('serialQueue', () => {
  it('starts a task on an idle queue in the caller turn, and queues the rest in order', async () => {
    const q = serialQueue();
    const log: string[] = [];
    let release!: () => void;
    const first = q(() => {
      log.push('start 1');
      return new Promise<void>((r) => (release = r)).then(() => void log.push('end 1'));
    });
    expect(log).toEqual(['start 1']);
    const second = q(async () => void log.push('start 2'));
    await Promise.resolve();
    expect(log).toEqual(['start 1']);
    release();
    await Promise.all([first, second]);
    expect(log).toEqual(['start 1', 'end 1', 'start 2']);
    // Idle again: the next one starts at once.
    void q(async () => void log.push('start 3'));
    expect(log.at(-1)).toBe('start 3');
  });

  it('a task that throws or rejects fails alone and the queue goes on', async () => {
    const q = serialQueue();
    const thrown = q(() => {
      throw new Error('sync');
    });
    const rejected = q(() => Promise.reject(new Error('async')));
    const after = q(async () => 'ok');
    await expect(thrown).rejects.toThrow('sync');
    await expect(rejected).rejects.toThrow('async');
    await expect(after).resolves.toBe('ok');
  });
});
