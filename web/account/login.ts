// One sign-in with the login form's user name and password: the request, the
// checked reply, and the session written only once the reply is sound.
import { emit } from '../platform/core';
import { APP_EVENTS } from '../shell/common/constants';
import { logger } from '../shell/common/logger';
import { readLoginReply, requestLogin, storeLogin, type AuthUser, type FetchLike } from './session';

export const AUTH_CHANGED_DELAY_MS = 2000;

export type LoginOutcome = { ok: true; user: AuthUser; reloginKept: boolean } | { ok: false; error: unknown };

export async function performLogin(username: string, password: string, fetchImpl?: FetchLike): Promise<LoginOutcome> {
  console.log('Login attempt initiated', { username });
  try {
    const response = await requestLogin(username, password, fetchImpl);
    console.log('API request: auth login', { username });
    if (!response.ok) {
      console.error('Login request failed', { status: response.status, statusText: response.statusText });
      throw new Error(`Login failed: ${response.statusText}`);
    }
    const value: unknown = await response.json();
    console.log('API response: auth login', { status: response.status });
    logger.info('API response: auth login', { status: response.status });
    const reply = readLoginReply(value, true);
    return { ok: true, ...(await storeLogin(reply, username, password)) };
  } catch (error) {
    console.error('Login error:', error instanceof Error ? error.message : error);
    return { ok: false, error };
  }
}

let toldNoRelogin = false;

/**
 * Whether the user is to hear that the daily re-login will ask for the
 * password: once a run, at the first sign-in whose record the keyring did
 * not keep (without it the next day's refresh cannot sign in by itself).
 */
export function tellNoRelogin(outcome: LoginOutcome): boolean {
  if (!outcome.ok || outcome.reloginKept || toldNoRelogin) return false;
  toldNoRelogin = true;
  return true;
}

/** Tells every window; the sign-in event follows later even when the form is gone. */
export function announceLogin(): void {
  void emit(APP_EVENTS.AUTH_STATUS, { status: 'success' }).catch(() => {});
  setTimeout(() => {
    void emit(APP_EVENTS.AUTH_CHANGED, { isAuthenticated: true }).catch(() => {});
  }, AUTH_CHANGED_DELAY_MS);
  console.log('User logged in successfully');
}

export function announceLoginFailure(message: string): void {
  void emit(APP_EVENTS.AUTH_STATUS, { status: 'error', message }).catch(() => {});
}
