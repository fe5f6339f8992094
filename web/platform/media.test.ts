import { describe, expect, it, vi } from 'vitest';
import { loadsDirectly, playableSource } from './media';

describe('playableSource', () => {
  it.each([
    ['https://example.com/a.mp3', true],
    ['data:audio/mpeg;base64,AA==', true],
    ['/assets/copy.mp3', false],
    ['tervox://localhost/assets/copy.mp3', false],
  ])('%s loads directly: %s', (src, direct) => expect(loadsDirectly(src)).toBe(direct));

  it('turns a page file into a data address, reading it once', async () => {
    const load = vi.fn(async () => new Response(new Uint8Array([73, 68, 51]), { headers: { 'content-type': 'audio/mpeg' } }));
    const a = await playableSource('/assets/once.mp3', load);
    const b = await playableSource('/assets/once.mp3', load);
    expect(a).toBe('data:audio/mpeg;base64,SUQz');
    expect(b).toBe(a);
    expect(load).toHaveBeenCalledTimes(1);
  });

  it('fails on a missing file and tries again later', async () => {
    const load = vi.fn(async () => new Response('', { status: 404 }));
    await expect(playableSource('/assets/missing.mp3', load)).rejects.toThrow('404');
    await expect(playableSource('/assets/missing.mp3', load)).rejects.toThrow('404');
    expect(load).toHaveBeenCalledTimes(2);
  });
});
