// @vitest-environment jsdom
// A file row shows what the file's details say, and nothing it knew before
// they came: a file deleted since the copy is never shown as present.
import '../shell/testing/dom';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';

const answers = vi.hoisted(() => new Map<string, { resolve: (v: unknown) => void; reject: (e: unknown) => void }>());
vi.mock('../platform/fsInfo', () => ({
  metadata: (path: string) => new Promise((resolve, reject) => answers.set(path, { resolve, reject })),
  icon: async () => new Uint8Array(),
}));
vi.mock('../shell/common/values', async (importOriginal) => ({ ...(await importOriginal<object>()), isLinux: () => true }));

import { FileItem } from './renderers';

let host: HTMLDivElement;
let root: Root;
beforeEach(() => {
  answers.clear();
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const row = () => host.querySelector('[data-file-row]') as HTMLElement;
const shown = () => ({ text: row().textContent, struck: row().querySelector('span')?.style.textDecoration === 'line-through', icon: !!row().querySelector('img') });
const info = (fullName: string, isExist: boolean) => ({ name: fullName.split('.')[0], fullName, extname: 'docx', isDir: false, isExist });

it.each([
  ['an existing file, by its name', (a: { resolve: (v: unknown) => void }) => a.resolve(info('lease.docx', true)), { text: 'lease.docx', struck: false, icon: false }],
  ['a file deleted since, struck through', (a: { resolve: (v: unknown) => void }) => a.resolve(info('lease.docx', false)), { text: 'lease.docx', struck: true, icon: false }],
  ['a file whose details cannot be read, by its path and struck through', (a: { reject: (e: unknown) => void }) => a.reject(new Error('no')), { text: 'lease.docx', struck: true, icon: false }],
])('shows %s, and nothing before its details come', async (_name, answer, after) => {
  const path = '/home/u/lease.docx';
  await act(async () => root.render(<FileItem path={path} count={1} />));
  expect(shown()).toEqual({ text: '', struck: false, icon: false });
  await act(async () => answer(answers.get(path)!));
  expect(shown()).toEqual(after);
});

it('shows a file anew from nothing when another card shows it later', async () => {
  const path = '/home/u/lease.docx';
  await act(async () => root.render(<FileItem path={path} count={1} />));
  await act(async () => answers.get(path)!.resolve(info('lease.docx', true)));
  act(() => root.unmount());
  root = createRoot(host);
  await act(async () => root.render(<FileItem path={path} count={1} />));
  expect(shown().text).toBe('');
  await act(async () => answers.get(path)!.resolve(info('lease.docx', false)));
  expect(shown()).toEqual({ text: 'lease.docx', struck: true, icon: false });
});
