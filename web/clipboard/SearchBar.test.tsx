// @vitest-environment jsdom
import '../shell/testing/dom';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, expect, it } from 'vitest';
import { SearchBar } from './layouts';
import { PanelContext, createPanelState, type PanelState } from './panelState';

let host: HTMLDivElement;
let root: Root;
let state: PanelState;

beforeEach(async () => {
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  state = createPanelState();
  state.search = 'left from before';
  await act(async () => {
    root.render(
      <PanelContext.Provider value={{ state }}>
        <SearchBar />
      </PanelContext.Provider>,
    );
  });
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const field = () => host.querySelector('input') as HTMLInputElement;

/** What a key press does to the field: its value changes, then an input event. */
function type(value: string) {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field(), value);
    field().dispatchEvent(new Event('input', { bubbles: true }));
  });
}

const compose = (kind: 'compositionstart' | 'compositionend') =>
  act(() => {
    field().dispatchEvent(new CompositionEvent(kind, { bubbles: true }));
  });

it('starts with no search, sets each typed text at once, and none for an empty field', () => {
  expect(state.search).toBeUndefined();
  expect(state.favorite).toBe(false);
  type('c');
  expect(state.search).toBe('c');
  type('co');
  expect(state.search).toBe('co');
  type('');
  expect(state.search).toBeUndefined();
});

it('leaves the search alone while an input method composes, and sets the composed text at its end', () => {
  type('a');
  compose('compositionstart');
  type('a\u05e9');
  type('a\u05e9\u05dc');
  expect(state.search).toBe('a');
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field(), 'a\u05e9\u05dc\u05d5\u05dd');
  });
  compose('compositionend');
  expect(state.search).toBe('a\u05e9\u05dc\u05d5\u05dd');
  type('a\u05e9\u05dc\u05d5\u05dd!');
  expect(state.search).toBe('a\u05e9\u05dc\u05d5\u05dd!');
});

it('clears the search with the clear button', () => {
  type('brief');
  const clear = host.querySelector('.ant-input-clear-icon') as HTMLElement;
  act(() => clear.click());
  expect(field().value).toBe('');
  expect(state.search).toBeUndefined();
});
