// @vitest-environment jsdom
import '../testing/dom';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, expect, it } from 'vitest';
import { DirectionProvider, DocumentDirection, useDirection } from './direction';
import { globalStore } from '../stores/stores';


afterEach(() => {
  globalStore.appearance.language = 'he-IL';
});

function Probe() {
  return <span id="probe">{useDirection().direction}</span>;
}

it('lays Hebrew out right to left and follows a change of the language setting', async () => {
  const host = document.createElement('div');
  document.body.appendChild(host);
  const root = createRoot(host);
  await act(async () => {
    root.render(
      <DirectionProvider>
        <DocumentDirection />
        <Probe />
      </DirectionProvider>,
    );
  });
  expect([document.documentElement.dir, document.body.dir, document.documentElement.lang]).toEqual(['rtl', 'rtl', 'he-IL']);
  await act(async () => {
    globalStore.appearance.language = 'en-US';
  });
  expect([document.documentElement.dir, document.body.dir]).toEqual(['ltr', 'ltr']);
  expect(host.querySelector('#probe')!.textContent).toBe('ltr');
  await act(async () => {
    globalStore.appearance.language = 'zh-CN';
  });
  expect(document.documentElement.dir).toBe('ltr');
  await act(async () => {
    globalStore.appearance.language = 'he-IL';
  });
  expect(document.documentElement.dir).toBe('rtl');
  act(() => root.unmount());
});

it('is left to right outside any provider', () => {
  const host = document.createElement('div');
  const root = createRoot(host);
  act(() => root.render(<Probe />));
  expect(host.textContent).toBe('ltr');
  act(() => root.unmount());
});
