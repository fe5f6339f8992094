// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { ANSWER_PART_CHARS } from './answerParts';
import { RenderedAnswer } from './renderedAnswer';

describe('the text Copy takes of a long answer', () => {
  it('holds every part in order, a code block cut between two parts whole', async () => {
    const lines = Array.from({ length: ANSWER_PART_CHARS / 5 }, (_, i) => `line ${i}`);
    const answer = new RenderedAnswer(`# Intro\n\n\`\`\`\n${lines.join('\n')}\n\`\`\`\n\nThe **end**.`);
    expect([0, 1, 2].some((i) => answer.part(i)?.openFence === '```'), 'a part ends inside the code').toBe(true);
    expect(await answer.readerText()).toBe(['Intro', ...lines, 'The end.'].join('\n'));
  });
});
