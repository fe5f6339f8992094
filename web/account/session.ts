// The window's sign-in state and the session that outlives restarts: the
// token and the user record in local storage, the re-login record in the
// system keyring only, and the daily silent re-login.
import { proxy } from 'valtio';
import { emit, listen } from '../platform/core';
import { deleteSecret, readSecret, writeSecret } from '../platform/credentials';
import { clockOffsetMs, serviceAddresses } from '../platform/settings';
import { APP_EVENTS } from '../shell/common/constants';
import { logger } from '../shell/common/logger';
import { checkAgainst, droppedSummary, type Dropped } from '../shell/common/outsideData';
import { isObject } from '../i18n/tree';

export interface AuthUser {
  id: number | string;
  username: string;
  email: string;
  displayName: string;
}

export interface AuthState {
  isAuthenticated: boolean;
  userInfo: AuthUser | null;
}

export interface StoredCredentials {
  username: string;
  password: string;
  /** ISO 8601 in UTC, with milliseconds. */
  lastRefresh: string;
}

export interface ReplyUser {
  id?: unknown;
  username?: unknown;
  email?: unknown;
  displayName?: unknown;
}

export interface LoginReply {
  token: string;
  user?: ReplyUser;
}

export const TOKEN_KEY = 'auth_token';
export const USER_KEY = 'auth_user';
export const CREDENTIALS_NAME = 'auth_credentials';
export const REFRESH_CHECK_INTERVAL_MS = 3_600_000;
export const REFRESH_AFTER_HOURS = 24;
// The page's fetch has no limit of its own; a hung service must not hold the form.
export const LOGIN_TIMEOUT_MS = 30_000;
// Held by the window that checks, so the windows re-login one at a time and
// each reads the record after the one before it; nothing of it outlives the
// program, so a restart checks afresh.
const REFRESH_LOCK = 'tervox-auth-refresh';

export const authStore = proxy<AuthState>({ isAuthenticated: false, userInfo: null });

/** The signed-in user's address, empty when no one is signed in. */
export const signedInEmail = (): string => authStore.userInfo?.email || '';
/** The token the AI service takes with each request; empty when signed out. */
export const sessionToken = (): string => localStorage.getItem(TOKEN_KEY) ?? '';

/** The session clock (the test program can move it). */
export const now = (): number => Date.now() + clockOffsetMs();

export const loginUrl = (): string => `${serviceAddresses().apiBaseUrl}/webhook/auth`;

// ---- the keyring entry -------------------------------------------------------

export async function readStoredCredentials(): Promise<StoredCredentials | null> {
  const text = await readSecret(CREDENTIALS_NAME);
  if (text == null || text === '') return null;
  try {
    return JSON.parse(text) as StoredCredentials;
  } catch {
    // The parser's message would quote the record, password included.
    throw new Error('the stored sign-in record is unreadable');
  }
}

export function writeStoredCredentials(record: StoredCredentials): Promise<void> {
  return writeSecret(CREDENTIALS_NAME, JSON.stringify(record));
}

export function deleteStoredCredentials(): Promise<void> {
  return deleteSecret(CREDENTIALS_NAME);
}

// ---- the login request, shared by the form and the re-login --------------------

export type FetchLike = (url: string, init: RequestInit) => Promise<Response>;

export function requestLogin(username: string, password: string, fetchImpl: FetchLike = (u, i) => fetch(u, i)) {
  return fetchImpl(loginUrl(), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username, password }),
    redirect: 'error',
    signal: AbortSignal.timeout(LOGIN_TIMEOUT_MS),
  });
}


const USER_SAMPLE = { id: '', username: '', email: '', displayName: '' };

/**
 * A user record from the service or from storage with its members of the
 * wrong kind left out (logged once, naming them), so a menu never shows an
 * object; the defaults of a missing member then stand.
 */
export function checkUserRecord(value: Record<string, unknown>, source: string): ReplyUser {
  const dropped: Dropped[] = [];
  const user = checkAgainst(value, USER_SAMPLE, 'user', dropped, { kinds: { 'user.id': ['string', 'number'] } }) ?? {};
  if (dropped.length > 0) logger.warn(`The ${source} holds members of the wrong kind; they are left out`, droppedSummary(dropped));
  return user;
}

/**
 * The reply's session, checked before anything is written: a non-empty token,
 * and a user record when `needUser` (the login form; a re-login may omit it).
 */
export function readLoginReply(value: unknown, needUser: boolean): LoginReply {
  if (!isObject(value) || typeof value.token !== 'string' || value.token === '')
    throw new Error('The service sent no session token');
  if (value.user !== undefined && !isObject(value.user)) throw new Error('The service sent an unreadable user record');
  if (needUser && value.user === undefined) throw new Error('The service sent no user record');
  return { token: value.token, user: value.user === undefined ? undefined : checkUserRecord(value.user, 'sign-in reply') };
}

const filled = (v: unknown) => v !== undefined && v !== null && v !== '';

/** The user record of a login: an id of 0, "" or none becomes "1"; missing members stay missing. */
export function userFromLogin(user: ReplyUser): AuthUser {
  const record: Record<string, unknown> = { id: filled(user.id) && user.id !== 0 ? user.id : '1' };
  if (user.username !== undefined) record.username = user.username;
  if (user.email !== undefined) record.email = user.email;
  const displayName = filled(user.displayName) ? user.displayName : user.username;
  if (displayName !== undefined) record.displayName = displayName;
  return record as unknown as AuthUser;
}

/** The user record of a re-login: a missing id keeps the window's, else 0; texts default to "". */
export function userFromRefresh(user: ReplyUser, current: AuthUser | null): AuthUser {
  const text = (v: unknown) => (filled(v) ? String(v) : '');
  const id = filled(user.id) && user.id !== 0 ? (user.id as number | string) : (current?.id ?? 0);
  return {
    id,
    username: text(user.username),
    email: text(user.email),
    displayName: filled(user.displayName) ? String(user.displayName) : text(user.username),
  };
}

// ---- restore and the other windows ------------------------------------------

let pendingCleanup: Promise<unknown> = Promise.resolve();

function signIn(user: AuthUser) {
  authStore.userInfo = user;
  authStore.isAuthenticated = true;
}

function signOut() {
  authStore.isAuthenticated = false;
  authStore.userInfo = null;
}

/** The session in local storage, or null when either half is missing. Throws when the user is unreadable. */
function storedSession(): { token: string; user: AuthUser } | null {
  const token = localStorage.getItem(TOKEN_KEY);
  const user = localStorage.getItem(USER_KEY);
  if (!token || !user) return null;
  const parsed: unknown = JSON.parse(user);
  if (!isObject(parsed)) throw new Error('the stored user record is not an object');
  return { token, user: checkUserRecord(parsed, 'stored user record') as AuthUser };
}

export function initAuthFromStorage(): void {
  try {
    // An older version kept the re-login record here, in plain text.
    localStorage.removeItem(CREDENTIALS_NAME);
  } catch {
    // Storage unavailable: nothing to restore either.
  }
  let session: ReturnType<typeof storedSession>;
  try {
    session = storedSession();
    if (!session) return;
    logger.info('Auth initialized from localStorage', { userId: session.user.id, username: session.user.username });
    signIn(session.user);
  } catch (e) {
    logger.error('Error initializing auth from localStorage:', e);
    try {
      localStorage.removeItem(TOKEN_KEY);
      localStorage.removeItem(USER_KEY);
    } catch {
      // Nothing more can be removed.
    }
    pendingCleanup = deleteStoredCredentials().catch((err) => logger.warn('Could not remove the stored sign-in', err));
    return;
  }
  void emit(APP_EVENTS.AUTH_CHANGED, { isAuthenticated: true }).catch(() => {});
  logger.info('Auth initialized from localStorage');
}

function readSessionOrNull(): ReturnType<typeof storedSession> {
  try {
    return storedSession();
  } catch {
    return null;
  }
}

/**
 * Brings this window's sign-in state in line with the shared storage when
 * another window signs in or out, so every window sends the right e-mail.
 * Windows in another web process see a storage change only some time after
 * the announcement, so the storage change itself is followed too.
 */
export function followAuthChanges(): Promise<unknown> {
  const follow = () => {
    const session = readSessionOrNull();
    if (session) {
      if (!authStore.isAuthenticated || JSON.stringify(session.user) !== JSON.stringify(authStore.userInfo)) signIn(session.user);
    } else if (authStore.isAuthenticated) {
      signOut();
    }
  };
  if (typeof addEventListener === 'function') {
    addEventListener('storage', (e: StorageEvent) => {
      if (e.key === null || e.key === TOKEN_KEY || e.key === USER_KEY) follow();
    });
  }
  return listen(APP_EVENTS.AUTH_CHANGED, (msg) => {
    const session = readSessionOrNull();
    if (msg.payload?.isAuthenticated) {
      if (session && JSON.stringify(session.user) !== JSON.stringify(authStore.userInfo)) signIn(session.user);
    } else if (!session && authStore.isAuthenticated) {
      signOut();
    }
  }).catch(() => {});
}

// ---- the daily re-login -------------------------------------------------------

export function hoursSince(lastRefresh: string, at: number): number {
  return (at - new Date(lastRefresh).getTime()) / 3_600_000;
}

/** Due at 24 hours or more; never for a time in the future or one that does not parse. */
export function isRefreshDue(hours: number): boolean {
  return hours >= REFRESH_AFTER_HOURS;
}

type LockRunner = <T>(fn: () => Promise<T>) => Promise<T>;

// One re-login at a time across the windows: they share the origin's locks.
const withRefreshLock: LockRunner = (fn) => {
  const locks = typeof navigator !== 'undefined' ? navigator.locks : undefined;
  return locks ? (locks.request(REFRESH_LOCK, fn) as ReturnType<typeof fn>) : fn();
};

async function credentialsOrNone(): Promise<StoredCredentials | null> {
  try {
    return await readStoredCredentials();
  } catch (e) {
    logger.error('Stored credentials could not be read', e instanceof Error ? e.message : String(e));
    return null;
  }
}

/** One check: re-logs in when the stored record is 24 hours old. Answers whether it renewed the token. */
export async function runTokenRefreshCheck(fetchImpl?: FetchLike): Promise<boolean> {
  await pendingCleanup;
  return withRefreshLock(async () => {
    // Read inside the lock: a window that renewed meanwhile has moved lastRefresh.
    const credentials = await credentialsOrNone();
    if (!credentials) return false;
    const hours = hoursSince(credentials.lastRefresh, now());
    logger.debug('Token refresh check', {
      username: credentials.username,
      hoursSinceRefresh: hours,
      lastRefreshTime: credentials.lastRefresh,
    });
    if (!isRefreshDue(hours)) return false;
    logger.info('Token refresh needed - more than 24 hours since last refresh', { hoursSinceRefresh: hours });
    return refreshAuthToken(fetchImpl);
  });
}

export function startTokenRefreshCheck(): void {
  void runTokenRefreshCheck();
  logger.info('Setting up token refresh interval check (every hour)');
  setInterval(() => void runTokenRefreshCheck(), REFRESH_CHECK_INTERVAL_MS);
}

export async function refreshAuthToken(fetchImpl?: FetchLike): Promise<boolean> {
  const credentials = await credentialsOrNone();
  if (!credentials) {
    logger.warn('No credentials found for token refresh');
    return false;
  }
  try {
    logger.info('Starting token refresh process', {
      username: credentials.username,
      lastRefresh: credentials.lastRefresh,
    });
    logger.info('Refreshing auth token');
    const response = await requestLogin(credentials.username, credentials.password, fetchImpl);
    logger.info('API Request: auth token refresh', { username: credentials.username });
    if (!response.ok) throw new Error(`Token refresh failed: ${response.statusText}`);
    logger.info('API Response: auth token refresh', { status: response.status });
    const reply = readLoginReply(await response.json(), false);

    localStorage.setItem(TOKEN_KEY, reply.token);
    const renewed: StoredCredentials = { ...credentials, lastRefresh: new Date(now()).toISOString() };
    await writeStoredCredentials(renewed);
    logger.info('Updated auth credentials with new refresh timestamp', { newRefreshTime: renewed.lastRefresh });

    if (reply.user) {
      const user = userFromRefresh(reply.user, authStore.userInfo);
      localStorage.setItem(USER_KEY, JSON.stringify(user));
      if (authStore.userInfo) authStore.userInfo = user;
      logger.info('Updated user info during token refresh', { userId: user.id });
    }
    logger.info('Auth token refreshed successfully');
    return true;
  } catch (e) {
    logger.error('Token refresh error:', e instanceof Error ? e.message : String(e));
    return false;
  }
}

// ---- sign-in and sign-out -------------------------------------------------------

/**
 * Writes a checked login's session and signs this window in; a keyring
 * failure (none on the desktop, or its dialog cancelled) only loses the
 * re-login, which `reloginKept` tells.
 */
export async function storeLogin(reply: LoginReply, username: string, password: string): Promise<{ user: AuthUser; reloginKept: boolean }> {
  localStorage.setItem(TOKEN_KEY, reply.token);
  const user = userFromLogin(reply.user ?? {});
  console.log('User info created', { userId: user.id });
  localStorage.setItem(USER_KEY, JSON.stringify(user));
  logger.debug('User info stored in localStorage');
  signIn(user);
  const lastRefresh = new Date(now()).toISOString();
  console.log('Storing auth credentials for token refresh', { username, lastRefresh });
  try {
    await writeStoredCredentials({ username, password, lastRefresh });
  } catch (e) {
    console.error('Could not store the credentials for the daily re-login:', e instanceof Error ? e.message : String(e));
    return { user, reloginKept: false };
  }
  return { user, reloginKept: true };
}

/** Signs out in storage, in the keyring and in this window; false when a step failed. */
export async function signOutEverywhere(): Promise<boolean> {
  try {
    localStorage.removeItem(TOKEN_KEY);
    localStorage.removeItem(USER_KEY);
    console.log('Removing auth credentials during logout');
    // The window signs out even when the keyring does not answer.
    const removed = deleteStoredCredentials();
    signOut();
    void emit(APP_EVENTS.AUTH_CHANGED, { isAuthenticated: false }).catch(() => {});
    await removed;
    console.log('User logged out successfully');
    return true;
  } catch (e) {
    console.error('Logout error:', e);
    return false;
  }
}
