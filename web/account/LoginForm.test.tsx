// @vitest-environment jsdom
import '../shell/testing/dom';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../platform/core', async () => (await import('../shell/testing/serviceFakes')).core);
vi.mock('../platform/settings', async () => (await import('../shell/testing/serviceFakes')).settings);
vi.mock('../platform/credentials', async () => (await import('../shell/testing/serviceFakes')).credentials);
vi.mock('./login', () => ({
  performLogin: vi.fn(async () => ({ ok: false, error: new Error('refused') })),
  announceLogin: vi.fn(),
  announceLoginFailure: vi.fn(),
  tellNoRelogin: vi.fn(() => false),
}));

import { App } from 'antd';
import { resetFakes } from '../shell/testing/serviceFakes';
import { performLogin } from './login';
import { LoginForm } from './LoginForm';
import { authStore } from './session';

let root: Root;
let host: HTMLElement;

const input = (id: string) => host.querySelector<HTMLInputElement>(`#${id}`)!;
const messages = () => [...host.querySelectorAll('.auth-login-explain')].map((e) => e.textContent);
const type = (id: string, value: string) =>
  act(async () => {
    const el = input(id);
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
const submit = () => act(async () => void host.querySelector<HTMLButtonElement>('button[type=submit]')!.click());

beforeEach(async () => {
  resetFakes();
  vi.mocked(performLogin).mockClear();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  authStore.isAuthenticated = false;
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  await act(async () => root.render(<App><LoginForm username="kept" /></App>));
});

afterEach(async () => {
  await act(async () => root.unmount());
  host.remove();
  vi.restoreAllMocks();
});

it('offers the user name of the last try and an empty password, with no message yet', () => {
  expect([input('login_username').value, input('login_password').value]).toEqual(['kept', '']);
  expect(messages()).toEqual([]);
});

describe('a submission checks both fields first', () => {
  it.each([
    ['both empty', '', '', ['auth.username_required', 'auth.password_required'], false],
    ['no password', 'dana', '', ['auth.password_required'], false],
    ['no user name', '', 'secret', ['auth.username_required'], false],
    ['blanks count as typed', '  ', ' ', [], true],
    ['both typed', 'dana', 'secret', [], true],
  ])('%s', async (_, username, password, shown, sent) => {
    await type('login_username', username);
    await type('login_password', password);
    await submit();
    expect(messages()).toEqual(shown);
    expect(performLogin).toHaveBeenCalledTimes(sent ? 1 : 0);
    if (sent) expect(performLogin).toHaveBeenCalledWith(username, password);
  });
});

it('shows and takes back a message while the field is edited', async () => {
  await type('login_password', 'x');
  await type('login_password', '');
  expect(messages()).toEqual(['auth.password_required']);
  await type('login_password', 'y');
  expect(messages()).toEqual([]);
});

it('logs in when the form is submitted, as Enter in a field does', async () => {
  await type('login_password', 'secret');
  await act(async () => void host.querySelector('form')!.requestSubmit());
  expect(performLogin).toHaveBeenCalledWith('kept', 'secret');
});
