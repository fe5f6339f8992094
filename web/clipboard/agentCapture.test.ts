import { beforeEach, describe, expect, it, vi } from 'vitest';

const h = vi.hoisted(() => ({
  reads: [] as Array<unknown>,
  // What each look at the marks answers, in turn; false when none is left.
  marks: [] as boolean[],
  taken: null as unknown,
  logged: [] as string[],
  emitted: [] as Array<[string, unknown]>,
  shown: [] as string[],
  placed: [] as string[],
}));
vi.mock('./read', () => ({
  // A held selection becomes an entry as any text does.
  readText: async (_seq: undefined, plain: Promise<string>) => {
    const value = await plain;
    return { group: 'text', value, search: value, count: value.length };
  },
  readClipboard: vi.fn(async () => {
    const next = h.reads.shift();
    if (next instanceof Error) throw next;
    return next;
  }),
}));
vi.mock('../platform/paste', () => ({ invokeCopy: vi.fn(async () => h.taken) }));
vi.mock('../platform/clipboard', () => ({ isMarked: vi.fn(async () => h.marks.shift() ?? false) }));
vi.mock('../shell/common/logger', () => ({
  logger: { debug: () => {}, info: (m: string) => void h.logged.push(m), warn: () => {}, error: (m: string) => void h.logged.push(m) },
}));
vi.mock('../platform/core', async (o) => ({
  ...(await o<object>()),
  emit: vi.fn(async (e: string, p: unknown) => void h.emitted.push([e, p])),
}));
vi.mock('../shell/windows/windows', () => ({
  delay: async () => {},
  showWindow: (l: string) => void h.shown.push(l),
  positionWindow: async (l: string) => void h.placed.push(l),
}));

import { proxy } from 'valtio';
import { captureAgentContext, countWords, hasContentChanged, isValidContent, type CaptureState } from './agentCapture';

let state: CaptureState;
const text = (value: string) => ({ type: 'text' as const, group: 'text' as const, value, search: value, count: value.length });

beforeEach(() => {
  h.reads.length = 0;
  h.marks.length = 0;
  h.taken = null;
  h.logged.length = 0;
  h.emitted.length = 0;
  h.shown.length = 0;
  h.placed.length = 0;
  // Wrapped like the agent window's own state, which is what the capture is handed.
  state = proxy<CaptureState>({ contextCaptured: false, capturedContent: null, showNoSelectionDialog: false, captureInProgress: false });
});

describe('what counts as a new selection', () => {
  it.each([
    ['the same text', text('a b'), text('a b'), false],
    ['only surrounding white space differs', text('a b'), text('  a b\n'), false],
    ['blank text', text('x'), text(' \u00a0\n'), false],
    ['another text', text('x'), text('y'), true],
    ['another kind', text('x'), { type: 'files', value: '[]', count: 9 }, true],
    ['HTML with a plain text of the same length', { type: 'html', value: '<b>a</b>', count: 1 }, { type: 'html', value: '<i>b</i>', count: 1 }, false],
  ] as const)('%s', (_n, before, after, changed) => {
    expect(hasContentChanged(before as never, after as never)).toBe(changed);
  });

  it('counts words over any white space', () => {
    expect(countWords('one   two\nthree')).toBe(3);
    expect(isValidContent(text('\u3000'))).toBe(false);
  });
});

describe('captureAgentContext', () => {
  it('captures a new text selection with its word count and shows the agent window', async () => {
    h.reads.push(text('old'), text('one   two\nthree'));
    await captureAgentContext(state);
    expect(state).toMatchObject({ contextCaptured: true, showNoSelectionDialog: false, captureInProgress: false });
    expect(state.capturedContent).toMatchObject({ type: 'text', value: 'one   two\nthree', metadata: { sourceApp: 'Application', windowTitle: '', wordCount: 3 } });
    expect(h.emitted).toEqual([['agent-context-capture', { success: true, content: state.capturedContent }]]);
    // The page's channel cannot send the store's wrapped objects.
    expect(() => structuredClone(h.emitted[0][1])).not.toThrow();
    expect(h.shown).toEqual(['agent']);
    expect(h.placed).toEqual(['agent']);
  });

  it('reports no selection when the copy changed nothing', async () => {
    h.reads.push(text('same'), text('same'));
    await captureAgentContext(state);
    expect(state).toMatchObject({ contextCaptured: false, capturedContent: null, showNoSelectionDialog: true });
    expect(h.emitted[0][1]).toEqual({ success: false, content: null });
  });

  it('still captures a selection when the clipboard was unreadable before', async () => {
    h.reads.push(new Error('Get text error'), text('picked'));
    await captureAgentContext(state);
    expect(state).toMatchObject({ contextCaptured: true, capturedContent: { value: 'picked' } });
  });

  it('shows the agent window unplaced and sends no event when the second read fails', async () => {
    h.reads.push(text('x'), new Error('boom'));
    await captureAgentContext(state);
    expect(state).toMatchObject({ contextCaptured: false, showNoSelectionDialog: true, captureInProgress: false });
    expect(h.emitted).toEqual([]);
    expect(h.shown).toEqual(['agent']);
    expect(h.placed).toEqual([]);
  });

  it.each([
    // [case, the clipboard reads, the marks in turn, what the copy answered, captured text or null]
    ['the selection the program holds, though the clipboard held it too', [text('same')], [false], { selection: 'same' }, 'same'],
    ['a held selection of white space only', [text('x')], [false], { selection: ' \n' }, null],
    ['a marked held selection', [text('x')], [false], { marked: true }, null],
    ['a clipboard marked after the copy key', [text('x')], [false, true], null, null],
    ['a clipboard marked before the copy key, never read', [text('picked')], [true, false], null, 'picked'],
  ] as const)('%s', async (_n, reads, marks, taken, captured) => {
    h.reads.push(...reads);
    h.marks.push(...marks);
    h.taken = taken;
    await captureAgentContext(state);
    // Each read the clipboard was due to give was asked for, and no more.
    expect(h.reads).toEqual([]);
    if (captured === null) {
      expect(state).toMatchObject({ contextCaptured: false, capturedContent: null, showNoSelectionDialog: true });
      expect(h.emitted).toEqual([['agent-context-capture', { success: false, content: null }]]);
    } else {
      expect(state.capturedContent).toMatchObject({ type: 'text', value: captured });
    }
    const markedLine = 'Context capture: A marked selection was not used';
    expect(h.logged.includes(markedLine)).toBe(marks.at(-1) === true || (taken !== null && 'marked' in taken));
    expect(h.shown).toEqual(['agent']);
  });
});
