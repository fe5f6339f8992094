// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { htmlPreviewSource, queueConversion, rtfPreviewSource } from './richText';
import { cleanHtml, isLocalAddress, localCss } from '../shell/common/sanitizer';

describe('the start of a long rich text', () => {
  it.each([
    ['short HTML stays whole', '<p>abc</p>', 100, '<p>abc</p>'],
    ['a cut inside a tag drops the open tag', '<p>abcdef</p><img src="x">', 18, '<p>abcdef</p>'],
    ['a cut in text keeps the text', '<p>abcdefghij', 8, '<p>abcde'],
    ['a surrogate pair is never split', 'ab\u{1F600}', 3, 'ab'],
  ])('%s', (_name, html, limit, out) => {
    expect(htmlPreviewSource(html, limit)).toBe(out);
  });

  it.each([
    ['short RTF stays whole', '{\\rtf1 x}', 100, '{\\rtf1 x}'],
    ['open groups are closed', '{\\rtf1{\\b bold words and more', 20, '{\\rtf1{\\b bold words}}'],
    ['a cut control word is dropped', '{\\rtf1 ab\\fs24 text', 12, '{\\rtf1 ab}'],
    ['escaped braces do not count', '{\\rtf1 \\{ \\} text text', 18, '{\\rtf1 \\{ \\} text }'],
  ])('%s', (_name, rtf, limit, out) => {
    expect(rtfPreviewSource(rtf, limit)).toBe(out);
  });

  it('keeps a 10 MB HTML text to the budget', () => {
    const html = '<p>' + 'x'.repeat(10 * 1024 * 1024) + '</p>';
    expect(htmlPreviewSource(html).length).toBe(64 * 1024);
  });
});

describe('remote loads in copied HTML', () => {
  it.each([
    ['data:image/png;base64,AA==', true],
    ['asset://localhost/%2Ftmp%2Fa.png', true],
    ['tervox://localhost/logo.png', true],
    ['logo.png', true],
    ['#top', true],
    ['http://127.0.0.1:9/pixel', false],
    ['HTTPS://example.com/a.png', false],
    ['//example.com/a.png', false],
    ['ftp://example.com/a.png', false],
    ['  http://example.com/a.png', false],
  ])('%s is local: %s', (url, local) => expect(isLocalAddress(url)).toBe(local));

  it.each([
    ['background:url(http://x/a.png) no-repeat', 'background:none no-repeat'],
    ['background-image: url( "https://x/a.png" )', 'background-image: none'],
    ["background: URL('//x/a.png')", 'background: none'],
    ['background:url(data:image/png;base64,AA==)', 'background:url(data:image/png;base64,AA==)'],
    ['@import url(http://x/a.css); p{color:red}', ' p{color:red}'],
    ['@import "http://x/a.css" screen;p{}', 'p{}'],
  ])('CSS %s becomes %s', (css, out) => expect(localCss(css)).toBe(out));

  it('keeps no remote address anywhere in the cleaned HTML', () => {
    const html = [
      '<p style="background:url(http://127.0.0.1:9/css)">text</p>',
      '<img src="http://127.0.0.1:9/pixel?u=1" width="1" height="1">',
      '<img srcset="http://127.0.0.1:9/a 1x, data:image/png;base64,AA== 2x">',
      '<img src="data:image/png;base64,AA==" alt="kept">',
      '<video poster="http://127.0.0.1:9/poster" src="http://127.0.0.1:9/v"></video>',
      '<table background="http://127.0.0.1:9/bg"><tr><td>cell</td></tr></table>',
      '<svg><image href="http://127.0.0.1:9/svg"></image></svg>',
      '<style>@import url(http://127.0.0.1:9/import.css); p { background: url(http://127.0.0.1:9/rule) }</style>',
      '<a href="http://127.0.0.1:9/link">a link stays a link</a>',
    ].join('');
    const out = cleanHtml(html, 'Remote image not loaded');
    const box = document.createElement('div');
    box.innerHTML = out;
    expect(out.replaceAll('href="http://127.0.0.1:9/link"', '')).not.toContain('127.0.0.1');
    const blocked = box.querySelectorAll('img[data-blocked-image]');
    expect(blocked).toHaveLength(2);
    expect(blocked[0].getAttribute('alt')).toBe('Remote image not loaded');
    expect(blocked[0].hasAttribute('width')).toBe(false);
    expect(box.querySelector('img[alt="kept"]')?.getAttribute('src')).toBe('data:image/png;base64,AA==');
    expect(box.querySelector('a')?.getAttribute('href')).toBe('http://127.0.0.1:9/link');
    expect(box.textContent).toContain('cell');
  });
});

describe('conversions', () => {
  it('run one per turn, in order, and a cancelled one never runs', async () => {
    vi.useFakeTimers();
    const ran: string[] = [];
    queueConversion(() => ran.push('a'));
    const cancel = queueConversion(() => ran.push('b'));
    queueConversion(() => ran.push('c'));
    cancel();
    await vi.advanceTimersToNextTimerAsync();
    expect(ran).toEqual(['a']);
    await vi.runAllTimersAsync();
    expect(ran).toEqual(['a', 'c']);
    vi.useRealTimers();
  });
});
