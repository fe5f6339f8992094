// @vitest-environment jsdom
import { beforeEach, expect, it } from 'vitest';
import { getDeviceId } from './analytics';

beforeEach(() => localStorage.clear());

it('makes the device id a version 4 UUID once and keeps it', () => {
  const ids = new Set<string>();
  for (let i = 0; i < 20; i += 1) {
    localStorage.clear();
    ids.add(getDeviceId());
  }
  expect(ids.size).toBe(20);
  for (const id of ids) expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  const kept = getDeviceId();
  expect(getDeviceId()).toBe(kept);
});
