// @vitest-environment jsdom
import '../shell/testing/dom';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

const calls = vi.hoisted(() => [] as string[]);
vi.mock('../platform/globalShortcut', () => ({
  suspendShortcuts: vi.fn(async () => void calls.push('suspend')),
  resumeShortcuts: vi.fn(async () => void calls.push('resume')),
}));

import { initTranslations } from '../shell/language/i18n';
import { ShortcutInput } from './ShortcutInput';

let root: Root | null = null;
const field = () => document.querySelector<HTMLElement>('.shortcut-input')!;

async function mount() {
  const host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  await act(async () => root!.render(<ShortcutInput title="Studio" value="Alt+X" onChange={() => {}} />));
}

const key = (type: 'keydown' | 'keyup', init: KeyboardEventInit) =>
  act(async () => void field().dispatchEvent(new KeyboardEvent(type, { bubbles: true, cancelable: true, ...init })));

beforeAll(() => initTranslations());

afterEach(async () => {
  await act(async () => root?.unmount());
  root = null;
  document.body.innerHTML = '';
  calls.length = 0;
});

describe("the program's own shortcuts while a field records", () => {
  it.each([
    ['a complete combination', async () => {
      await key('keydown', { key: 'Alt', code: 'AltLeft', altKey: true });
      await key('keydown', { key: 'v', code: 'KeyV', altKey: true });
    }, ['suspend', 'resume']],
    ['a click elsewhere', async () => act(async () => field().blur()), ['suspend', 'resume']],
    ['the page leaving the field behind', async () => {
      await act(async () => root!.unmount());
      root = null;
    }, ['suspend', 'resume']],
  ])('are suspended from the focus until %s, once each', async (_, leave, expected) => {
    await mount();
    await act(async () => field().focus());
    expect(calls).toEqual(['suspend']);
    await leave();
    expect(calls).toEqual(expected);
  });
});
