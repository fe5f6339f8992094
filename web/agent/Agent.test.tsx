// @vitest-environment jsdom
import '../shell/testing/dom';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

const invoked = vi.hoisted(() => [] as Array<{ cmd: string; args: unknown }>);
// What native code answers a hide on blur: false when the window was shown again since.
const hideAnswer = vi.hoisted(() => ({ hidden: true }));
vi.mock('../platform/core', async (orig) => {
  const fakes = (await import('../shell/testing/serviceFakes')).core;
  return {
    ...(await orig<object>()),
    ...fakes,
    invoke: vi.fn(async (cmd: string, args: unknown) => {
      invoked.push({ cmd, args });
      return cmd === 'plugin:mor-window|hide_window' ? hideAnswer.hidden : null;
    }),
  };
});
vi.mock('../platform/settings', async () => (await import('../shell/testing/serviceFakes')).settings);
vi.mock('../platform/http', async () => ({ fetch: (await import('../shell/testing/serviceFakes')).http.fetch }));

import { http, listeners, resetFakes, storage } from '../shell/testing/serviceFakes';
import { changeLanguage, initTranslations } from '../shell/language/i18n';
import type { CapturedContent, CaptureState } from '../clipboard';
import { globalStore } from '../shell/stores/stores';
import { resetStores } from '../shell/testing/mocks';
import { DirectionProvider } from '../shell/theme/direction';
import { Agent } from './Agent';
import { captureState } from './agentState';


let root: Root;
let host: HTMLElement;

const $ = (sel: string) => host.querySelector<HTMLElement>(sel);
const send = (event: string, payload: unknown = null) => act(async () => (listeners.get(event) ?? []).forEach((h) => h({ event, payload })));
const pass = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));
const text = (value: string): CapturedContent =>
  ({ type: 'text', group: 'text', value, search: value, count: value.length, metadata: { sourceApp: 'Application', windowTitle: '', timestamp: '' } }) as CapturedContent;

async function mount(capture: CaptureState, { withDirection = false } = {}) {
  Object.assign(captureState, capture);
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  await act(async () => root.render(withDirection ? <DirectionProvider><Agent /></DirectionProvider> : <Agent />));
}

async function click(el: Element | null) {
  expect(el).not.toBeNull();
  await act(async () => void el!.dispatchEvent(new MouseEvent('click', { bubbles: true })));
}

async function type(value: string) {
  const area = $('[data-testid="agent-query"]') as HTMLTextAreaElement;
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(area, value);
    area.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const buttons = () => [...host.querySelectorAll<HTMLButtonElement>('.agent-editor-footer button')].map((b) => [b.textContent, b.disabled]);

beforeAll(() => {
  initTranslations();
});

beforeEach(async () => {
  resetFakes();
  resetStores();
  invoked.length = 0;
  hideAnswer.hidden = true;
  await changeLanguage('en-US');
  vi.useFakeTimers();
  for (const level of ['log', 'debug', 'info'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});

afterEach(async () => {
  await act(async () => root.unmount());
  host.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const captured = (content: CapturedContent | null) => ({ contextCaptured: true, capturedContent: content, showNoSelectionDialog: false, captureInProgress: false });
const cleared = { contextCaptured: false, capturedContent: null, showNoSelectionDialog: false, captureInProgress: false };

describe('the agent page', { timeout: 30000 }, () => {
  it.each([
    ['a captured text', captured(text('x'.repeat(120))), '120 characters', true],
    ['a captured image', captured({ ...text(''), type: 'image', count: 900 } as CapturedContent), '', true],
    ['nothing found', { ...cleared, showNoSelectionDialog: true }, 'AI Assistant', false],
    ['a capture still running', { ...cleared, captureInProgress: true }, 'AI Assistant', false],
    ['the cleared state', cleared, 'AI Assistant', false],
  ])('shows for %s', async (_, capture, header, list) => {
    await mount(capture);
    expect($('.agent-window-title')!.textContent).toContain(header);
    expect(!!$('[data-testid="agent-list"]')).toBe(list);
    expect(!!$('[data-testid="no-selection"]')).toBe(!list);
  });

  it('names the count in Hebrew', async () => {
    await changeLanguage('he-IL');
    await mount(captured(text('x'.repeat(120))));
    expect($('.captured-label')!.textContent).toBe('120 תווים');
  });

  it.each([
    ['Alt+A', 'Press Alt+A'],
    ['', 'Press shortcut'],
  ])('step 2 with the shortcut "%s"', async (shortcut, step) => {
    globalStore.shortcut.agent = shortcut;
    await mount(cleared);
    expect(host.querySelectorAll('.no-selection-steps li')[1].textContent).toBe(step);
  });

  it('"Close and Retry" clears the capture and hides the window', async () => {
    await mount({ ...cleared, showNoSelectionDialog: true });
    await click($('.no-selection button'));
    expect(captureState).toEqual(cleared);
    expect(invoked.map((c) => c.cmd)).toContain('plugin:mor-window|hide_window');
  });

  it('losing the focus clears the capture and hides; a focus back within 100 ms does neither', async () => {
    await mount(captured(text('held')));
    await send('window://blur');
    await pass(50);
    await send('window://focus');
    await pass(200);
    expect(captureState.contextCaptured).toBe(true);
    expect(invoked.map((c) => c.cmd)).not.toContain('plugin:mor-window|hide_window');

    await send('window://blur');
    await pass(100);
    expect(captureState).toEqual(cleared);
    expect($('[data-testid="agent-list"]')).toBeNull();
    expect(invoked).toContainEqual({ cmd: 'plugin:mor-window|hide_window', args: { ifBlurred: true } });
  });

  it('a blur heard after the window was shown again keeps the new capture', async () => {
    hideAnswer.hidden = false;
    await mount(captured(text('held')));
    await send('window://blur');
    await pass(100);
    expect(invoked).toContainEqual({ cmd: 'plugin:mor-window|hide_window', args: { ifBlurred: true } });
    expect(captureState.contextCaptured).toBe(true);
  });
});

describe('the agent list', { timeout: 30000 }, () => {
  const row = (type: string) => $(`[data-agent-type="${type}"]`);

  // An empty box in "auto" would run left to right, its Hebrew placeholder
  // at the wrong side; typed content takes its own direction.
  it.each([
    ['he-IL', 'rtl'],
    ['en-US', 'ltr'],
  ] as const)('in %s starts the empty instructions box at the start side, then follows what is typed', async (language, empty) => {
    globalStore.appearance.language = language;
    await mount(captured(text('held')), { withDirection: true });
    await click(row('custom'));
    expect($('[data-testid="agent-query"]')!.getAttribute('dir')).toBe(empty);
    await type('list the parties');
    expect($('[data-testid="agent-query"]')!.getAttribute('dir')).toBe('auto');
  });

  it.each([
    ['he-IL', 'i-lucide:arrow-right'],
    ['en-US', 'i-lucide:arrow-left'],
  ] as const)('in %s points the editor\'s Back to the start side (%s)', async (language, icon) => {
    globalStore.appearance.language = language;
    await mount(captured(text('held')), { withDirection: true });
    await click(row('custom'));
    expect($('.agent-editor-back')!.querySelector('i')!.classList).toContain(icon);
  });

  it('asks My Agent for a query at once, saves it trimmed, and sends nothing on Save', async () => {
    await mount(captured(text('held')));
    await click(row('auto_agent'));
    expect($('.agent-query-error-text')?.textContent).toBe('A custom query is required for this agent type.');
    expect(buttons()).toEqual([['Save', true], ['Activate Agent', true]]);
    await type('   ');
    expect(buttons()).toEqual([['Save', true], ['Activate Agent', true]]);
    await type('  list the parties ');
    expect($('.agent-query-error-text')).toBeNull();
    expect(buttons()).toEqual([['Save', false], ['Activate Agent', false]]);
    await click(host.querySelectorAll('.agent-editor-footer button')[0]);
    expect(JSON.parse(storage.getItem('custom_queries')!)).toEqual({ auto_agent: 'list the parties' });
    expect($('[data-testid="agent-list"]')).not.toBeNull();
    expect(http.sent).toHaveLength(0);

    // The saved text fills the next per-run editor.
    await click(row('auto_agent'));
    expect(($('[data-testid="agent-query"]') as HTMLTextAreaElement).value).toBe('list the parties');
  });

  it('opens the saved instructions from the edit icon of a hovered row, runs nothing, and a blank save drops the key', async () => {
    storage.setItem('custom_queries', JSON.stringify({ improve: 'formal tone', custom: 'keep' }));
    await mount(captured(text('held')));
    await act(async () => void row('improve')!.dispatchEvent(new MouseEvent('mouseover', { bubbles: true })));
    expect(row('improve')!.querySelector('.i-lucide\\:edit-3')).not.toBeNull();
    await click(row('improve')!.querySelector('[data-testid="agent-settings"]'));
    expect($('.agent-editor-instruction')!.textContent).toBe('Custom instructions for this AI action.');
    expect(($('[data-testid="agent-query"]') as HTMLTextAreaElement).value).toBe('formal tone');
    expect(buttons()).toEqual([['Save', false]]);
    await type('');
    await click($('.agent-editor-footer button'));
    expect(JSON.parse(storage.getItem('custom_queries')!)).toEqual({ custom: 'keep' });
    expect(http.sent).toHaveLength(0);
    expect(invoked.map((c) => c.cmd)).not.toContain('plugin:mor-clipboard|read_text');
  });

  it('My Prompts waits for a prompt: no text field, both buttons held back', async () => {
    await mount(captured(text('held')));
    await click(row('myprompts_agent'));
    expect($('.agent-editor-instruction')!.textContent).toBe('Select a prompt from your collection to use.');
    expect($('[data-testid="agent-query"]')).toBeNull();
    expect(buttons()).toEqual([['Save', true], ['Activate Agent', true]]);
    await click($('.agent-editor-back'));
    expect($('[data-testid="agent-list"]')).not.toBeNull();
  });
});
