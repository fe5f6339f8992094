// @vitest-environment jsdom
import '../shell/testing/dom';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../platform/core', async () => (await import('../shell/testing/serviceFakes')).core);
vi.mock('../platform/settings', async () => (await import('../shell/testing/serviceFakes')).settings);
vi.mock('../platform/credentials', async () => (await import('../shell/testing/serviceFakes')).credentials);
vi.mock('../platform/shell', () => ({ open: vi.fn(async () => {}) }));

import { emitted, listeners, resetFakes } from '../shell/testing/serviceFakes';
import { AuthOverlay } from './AuthOverlay';
import { authStore } from './session';


let root: Root;
let host: HTMLElement;

const overlay = () => host.querySelector('.auth-overlay');
const hiddenEvents = () => emitted.filter((e) => e.event === 'auth-overlay-hidden').length;
const send = (event: string, payload: unknown) =>
  act(async () => (listeners.get(event) ?? []).forEach((h) => h({ event, payload })));
const pass = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));

async function mount(signedIn: boolean) {
  authStore.isAuthenticated = signedIn;
  authStore.userInfo = signedIn ? { id: 1, username: 'u', email: 'e', displayName: 'U' } : null;
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  await act(async () => root.render(<AuthOverlay />));
}

beforeEach(() => {
  resetFakes();
  vi.useFakeTimers();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'debug').mockImplementation(() => {});
});

afterEach(async () => {
  await act(async () => root.unmount());
  host.remove();
  vi.useRealTimers();
});

// The kit's components render slowly in the simulated page of a busy machine.
describe('login screen', { timeout: 30000 }, () => {
  it('is never shown to a window that starts signed in', async () => {
    await mount(true);
    await pass(5000);
    expect(overlay()).toBeNull();
    expect(hiddenEvents()).toBe(0);
  });

  it('fades out once the window signs in, announces once, and ignores the later sign-in event', async () => {
    await mount(false);
    expect(overlay()).not.toBeNull();
    await act(async () => {
      authStore.isAuthenticated = true;
    });
    expect(overlay()!.classList.contains('fade-out')).toBe(true);
    await pass(300);
    expect(overlay()).toBeNull();
    expect(hiddenEvents()).toBe(1);
    await send('auth-changed', { isAuthenticated: true });
    await pass(3000);
    expect(overlay()).toBeNull();
    expect(hiddenEvents()).toBe(1);
  });

  it('a success status without a sign-in keeps its panel and announces after 2,300 ms', async () => {
    await mount(false);
    await send('auth:status', { status: 'success' });
    expect(host.querySelector('.auth-success-indicator')).not.toBeNull();
    await pass(2299);
    expect(hiddenEvents()).toBe(0);
    await pass(1);
    expect(hiddenEvents()).toBe(1);
    expect(overlay()).not.toBeNull();
  });

  it.each([
    ['an unknown status with no message shows the fallback text', [{ status: 'odd' }], 'auth.please_try_again'],
    ['an error keeps the earlier message when it brings none', [{ status: 'error', message: 'Login failed: ' }, { status: 'error' }], 'Login failed: '],
  ])('%s', async (_, events, text) => {
    await mount(false);
    for (const e of events) await send('auth:status', e);
    expect(host.querySelector('.auth-error-indicator .auth-status-text')!.textContent).toBe(text);
  });

  it('a sign-in event while this window is still signed out fades, announces and comes back', async () => {
    await mount(false);
    await send('auth-changed', { isAuthenticated: true });
    await pass(300);
    expect(hiddenEvents()).toBe(1);
    expect(overlay()).not.toBeNull();
    expect(overlay()!.classList.contains('fade-out')).toBe(false);
  });

  it('comes back with the form after a sign-out that follows a failed attempt', async () => {
    await mount(false);
    await send('auth:status', { status: 'error', message: 'x' });
    await act(async () => {
      authStore.isAuthenticated = true;
    });
    await pass(300);
    expect(overlay()).toBeNull();
    await act(async () => {
      authStore.isAuthenticated = false;
    });
    expect(host.querySelector('.auth-error-indicator')).toBeNull();
    expect(host.querySelector('form')).not.toBeNull();
  });

  it('comes back with the form when the login\'s success arrives after the screen is gone (a slow keyring)', async () => {
    await mount(false);
    await act(async () => {
      authStore.isAuthenticated = true;
    });
    await pass(300);
    expect(overlay()).toBeNull();
    await pass(300);
    await send('auth:status', { status: 'success' });
    await pass(3000);
    expect(hiddenEvents()).toBe(1);
    await act(async () => {
      authStore.isAuthenticated = false;
    });
    expect(host.querySelector('.auth-success-indicator')).toBeNull();
    expect(host.querySelector('form')).not.toBeNull();
  });
});
