import { expect, it } from 'vitest';
import { assetUrl } from './path';

it('addresses a local file through the asset scheme, fully escaped', () => {
  expect(assetUrl('/home/u/images/a b#1.png')).toBe('asset://localhost/%2Fhome%2Fu%2Fimages%2Fa%20b%231.png');
});
