import { describe, expect, it } from 'vitest';
import { answerPart, shownPercent, type AnswerPart } from './answerParts';

/** Every part of `text`, as the results view asks for them. */
function allParts(text: string, limit: number): AnswerPart[] {
  const parts = [answerPart(text, 0, null, limit)];
  while (parts.at(-1)!.end < text.length) {
    const last = parts.at(-1)!;
    parts.push(answerPart(text, last.end, last.openFence, limit));
  }
  return parts;
}

describe('answer parts', () => {
  it('leaves an answer within one part whole, its Markdown untouched', () => {
    const text = '# Title\n\n```js\nx\n```\n';
    expect(allParts(text, 100)).toEqual([{ start: 0, end: text.length, source: text, openFence: null }]);
  });

  it.each([
    ['paragraphs', Array.from({ length: 50 }, (_, i) => `Paragraph ${i} with some words.`).join('\n\n')],
    ['one line with no break', '['.repeat(500) + '*a'.repeat(500)],
    ['lines without blank lines', Array.from({ length: 80 }, (_, i) => `line ${i}`).join('\n')],
    ['astral characters at every cut', 'x' + '😀'.repeat(700)],
  ])('covers %s exactly, each part within the bound', (_, text) => {
    const parts = allParts(text, 64);
    expect(parts.map((p) => text.slice(p.start, p.end)).join('')).toBe(text);
    for (const p of parts) expect(p.end - p.start).toBeLessThanOrEqual(64);
    expect(parts.length).toBeGreaterThan(1);
    // No cut splits a surrogate pair.
    for (const p of parts.slice(1)) expect(text.charCodeAt(p.start) >> 10).not.toBe(0xdc00 >> 10);
  });

  it('cuts after a blank line, not inside a paragraph', () => {
    const text = 'First paragraph here.\n\nSecond paragraph, rather longer than the first.\n';
    const [first, second] = allParts(text, 60);
    expect(text.slice(first.start, first.end)).toBe('First paragraph here.\n\n');
    expect(second.source).toBe('Second paragraph, rather longer than the first.\n');
  });

  it('never takes a blank line inside a fence for a block boundary', () => {
    const code = ['```python', 'a = 1', '', 'b = 2', '', 'c = 3', '```'].join('\n');
    const text = `Intro.\n\n${code}\n\nAfter.\n`;
    const parts = allParts(text, code.length + 4);
    expect(parts.map((p) => p.source)).toEqual(['Intro.\n\n', `${code}\n\n`, 'After.\n']);
  });

  it('closes a fence cut in two and reopens it, with its info, in the next part', () => {
    const lines = Array.from({ length: 30 }, (_, i) => `code line ${i}`);
    const text = ['~~~~ts', ...lines, '~~~~', '', 'Done.'].join('\n');
    const parts = allParts(text, 120);
    expect(parts.length).toBeGreaterThan(2);
    for (const p of parts.slice(0, -1)) expect(p.source.trimEnd().endsWith('~~~~')).toBe(true);
    for (const p of parts.slice(1, -1)) expect(p.source.startsWith('~~~~ts\n')).toBe(true);
    // A shorter mark of the other kind closes nothing.
    const mixed = ['```', 'a', '~~~', '', 'b', '``', '', 'c', '```', '', 'end'].join('\n');
    expect(allParts(mixed, 16)[0].openFence).toBe('```');
  });
});

describe('how much is shown', () => {
  it.each([
    [0, 1000, 0],
    [995, 1000, 99],
    [1000, 1000, 100],
    [24_000, 10 * 1024 * 1024, 0],
    [5, 0, 100],
  ])('%i of %i is %i%%', (end, total, percent) => {
    expect(shownPercent(end, total)).toBe(percent);
  });
});
