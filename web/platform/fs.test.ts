import { describe, expect, it } from 'vitest';
import { fromBase64, toBase64 } from './fs';

describe('bytes as base64', () => {
  const slice = 0x8000 * 3;
  it.each([0, 1, 2, 3, slice - 1, slice, slice + 1, 2 * slice + 2])('%i bytes encode as one whole and decode back', (n) => {
    const bytes = Uint8Array.from({ length: n }, (_, i) => (i * 31 + 7) & 0xff);
    const encoded = toBase64(bytes);
    // One string, padded only at its end, as one btoa of the whole would give.
    expect(encoded.length).toBe(Math.ceil(n / 3) * 4);
    expect(encoded.slice(0, -2)).not.toContain('=');
    expect(fromBase64(encoded)).toEqual(bytes);
  });
});
