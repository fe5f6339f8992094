// @vitest-environment jsdom
import '../shell/testing/dom';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../platform/core', async (original) => ({ ...(await original<object>()), ...(await import('../shell/testing/serviceFakes')).core }));

import { i18n, initTranslations } from '../shell/language/i18n';
import { Home } from './Home';
import { Memory, MemoryDetails } from './Memory';
import { Support } from './Support';
import { SAMPLE_MEMORY_ITEMS, type MemoryItem } from './memory';

// The text area measures itself.

let root: Root;
let host: HTMLElement;
const q = <T extends Element = HTMLElement>(sel: string) => host.querySelector<T>(sel);
const all = (sel: string) => [...host.querySelectorAll<HTMLElement>(sel)];

async function render(node: React.ReactNode) {
  host = document.createElement('div');
  document.body.append(host);
  root = createRoot(host);
  await act(async () => root.render(node));
}

beforeAll(() => {
  initTranslations();
});
beforeEach(() => vi.spyOn(console, 'log').mockImplementation(() => {}));
afterEach(async () => {
  await act(async () => root.unmount());
  host.remove();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the Local Memory page', () => {
  const rows = () => all('.memory-item').map((r) => Number(r.dataset.item));
  const type = async (text: string) => {
    const input = q<HTMLInputElement>('.memory-search-input')!;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, text);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
  };
  const click = (sel: string) => act(async () => q(sel)!.click());

  it('keeps the selected item in the pane while the search hides its row, until closed', async () => {
    await render(<Memory />);
    expect(rows()).toEqual([1, 2, 3, 4, 5]);
    await click('.memory-item[data-item="1"]');
    await type('photoshop');
    expect(rows()).toEqual([]);
    expect(q('.memory-empty')).not.toBeNull();
    expect(q('.memory-details')!.dataset.details).toBe('1');
    await click('.memory-details-close');
    expect(q('.memory-details')).toBeNull();
    expect(q<HTMLElement>('.memory-list')!.style.width).toBe('100%');
  });

  it('selects "starred" by its collection and leaves no category primary', async () => {
    await render(<Memory />);
    await click('[data-collection="starred"]');
    expect(rows()).toEqual([1, 3]);
    expect(all('.memory-category-buttons .ant-btn-primary')).toHaveLength(0);
    await click('[data-collection="legal"]');
    expect(rows()).toEqual([1, 2, 3, 4, 5]);
    expect(q('[data-collection="legal"]')!.classList.contains('selected')).toBe(true);
  });

  it('fills the note field from the newly selected item', async () => {
    await render(<Memory />);
    await click('.memory-item[data-item="1"]');
    const note = () => q<HTMLTextAreaElement>('.memory-note')!;
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(note(), 'typed');
      note().dispatchEvent(new Event('input', { bubbles: true }));
    });
    await click('.memory-item[data-item="3"]');
    expect(note().value).toBe('Feature description for documentation');
  });

  it('renders an HTML item only through the sanitiser', async () => {
    const hostile: MemoryItem = {
      ...SAMPLE_MEMORY_ITEMS[2],
      content: '<h2 onclick="alert(1)">Title</h2><img src="x" onerror="alert(2)"><script>alert(3)</script><a href="javascript:alert(4)">go</a>',
    };
    await render(<MemoryDetails item={hostile} onClose={() => {}} />);
    const preview = q('.memory-html-preview')!;
    expect(preview.querySelector('h2')!.textContent).toBe('Title');
    expect(preview.querySelector('script')).toBeNull();
    expect(preview.innerHTML).not.toMatch(/onclick|onerror|javascript:/);
    // The source view still shows the markup as text.
    expect(q('.memory-source')!.textContent).toBe(hostile.content);
  });
});

describe('the dashboard', () => {
  const greeting = () => q('.user-greeting')!.textContent;

  it('changes its greeting when the hour turns, without a reload', async () => {
    await i18n.changeLanguage('en-US');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(new Date(2026, 5, 1, 11, 59, 30));
    await render(<Home />);
    expect(greeting()).toBe('Good morning!');
    await act(async () => void vi.advanceTimersByTime(29_000));
    expect(greeting()).toBe('Good morning!');
    await act(async () => void vi.advanceTimersByTime(1_000));
    expect(greeting()).toBe('Good afternoon!');
  });

  it('reads the hour again when shown after the clock moved on while its timer waited', async () => {
    await i18n.changeLanguage('en-US');
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(new Date(2026, 5, 1, 13, 0, 0));
    await render(<Home />);
    expect(greeting()).toBe('Good afternoon!');
    // A suspend: the wall clock jumps, the timer has not fired.
    vi.setSystemTime(new Date(2026, 5, 1, 19, 30, 0));
    await act(async () => void document.dispatchEvent(new Event('visibilitychange')));
    expect(greeting()).toBe('Good evening!');
  });
});

describe('the greeting while the clock moves under it', () => {
  const greeting = () => q('.user-greeting')!.textContent;
  let hidden = false;
  beforeEach(async () => {
    await i18n.changeLanguage('en-US');
    hidden = false;
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => (hidden ? 'hidden' : 'visible'));
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(new Date(2026, 5, 1, 13, 0, 0));
  });

  // A clock set forward, a time-zone change or a resume from suspend: the
  // wall clock jumps while the page stays shown and no timer fires.
  it.each([
    ['the clock set to the evening', new Date(2026, 5, 1, 19, 30, 0), 'Good evening!'],
    ['a resume the next morning', new Date(2026, 5, 2, 8, 15, 0), 'Good morning!'],
  ])('shows the new greeting within a minute of %s', async (_, jump, shown) => {
    await render(<Home />);
    expect(greeting()).toBe('Good afternoon!');
    vi.setSystemTime(jump);
    await act(async () => void vi.advanceTimersByTime(60_000));
    expect(greeting()).toBe(shown);
  });

  it('keeps no timer while the studio is hidden, and reads the hour again when shown', async () => {
    await render(<Home />);
    hidden = true;
    await act(async () => void document.dispatchEvent(new Event('visibilitychange')));
    expect(vi.getTimerCount()).toBe(0);
    vi.setSystemTime(new Date(2026, 5, 1, 21, 0, 0));
    hidden = false;
    await act(async () => void document.dispatchEvent(new Event('visibilitychange')));
    expect(greeting()).toBe('Good evening!');
    expect(vi.getTimerCount()).toBe(1);
  });
});

describe('the support page', () => {
  const frames = () => document.querySelectorAll('iframe');

  it('warms the page while shown and takes the warming out when left', async () => {
    await render(<Support />);
    expect(document.head.querySelectorAll('link[rel="preload"]')).toHaveLength(1);
    expect(document.querySelectorAll('iframe[data-support-warm]')).toHaveLength(1);
    const frame = q<HTMLIFrameElement>('.support-frame')!;
    expect(frame.getAttribute('sandbox')).not.toMatch(/allow-top-navigation/);
    expect(frame.title).toBe('Support');
    await act(async () => root.unmount());
    expect(document.head.querySelectorAll('link[rel="preload"]')).toHaveLength(0);
    expect(frames()).toHaveLength(0);
    root = createRoot(host);
  });

  it('shows an error with a retry when the frame does not load in time', async () => {
    vi.useFakeTimers();
    await render(<Support />);
    expect(q('.support-loading')).not.toBeNull();
    await act(async () => void vi.advanceTimersByTime(20_000));
    expect(q('.support-loading')).toBeNull();
    expect(q('.support-error')).not.toBeNull();
    expect(q('.support-frame')).toBeNull();
    await act(async () => q('.support-retry')!.click());
    expect(q('.support-loading')).not.toBeNull();
    // A load in time clears the spinner for good.
    await act(async () => q('.support-frame')!.dispatchEvent(new Event('load')));
    await act(async () => void vi.advanceTimersByTime(30_000));
    expect([q('.support-loading'), q('.support-error')]).toEqual([null, null]);
    expect(q('.support-frame')).not.toBeNull();
  });
});
