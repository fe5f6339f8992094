import { beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../platform/core', async () => (await import('../shell/testing/serviceFakes')).core);
vi.mock('../platform/settings', async () => (await import('../shell/testing/serviceFakes')).settings);
vi.mock('../platform/credentials', async () => (await import('../shell/testing/serviceFakes')).credentials);

import { credentials, emitted, keyring, listeners, resetFakes, settings, storage } from '../shell/testing/serviceFakes';
import { performLogin, tellNoRelogin } from './login';
import {
  authStore,
  followAuthChanges,
  hoursSince,
  initAuthFromStorage,
  isRefreshDue,
  readLoginReply,
  refreshAuthToken,
  runTokenRefreshCheck,
  signOutEverywhere,
  userFromLogin,
  userFromRefresh,
  type FetchLike,
} from './session';

const HOUR = 3_600_000;
const NOW = Date.parse('2026-12-15T12:00:00.000Z');

/** A login service: answers with the scripted replies and records the bodies it got. */
function service(...replies: Array<{ status?: number; statusText?: string; body?: unknown } | Error>) {
  const bodies: unknown[] = [];
  const fetchImpl: FetchLike = vi.fn(async (_url: string, init: RequestInit) => {
    bodies.push(JSON.parse(String(init.body)));
    const next = replies.shift() ?? { status: 200, body: { token: 'fresh', user: { id: 3, username: 'dana' } } };
    if (next instanceof Error) throw next;
    const text = typeof next.body === 'string' ? next.body : JSON.stringify(next.body ?? {});
    return new Response(text, { status: next.status ?? 200, statusText: next.statusText ?? '' });
  });
  return { fetchImpl, bodies };
}

const storeCredentials = (hoursAgo: number, extra = {}) =>
  keyring.set(
    'auth_credentials',
    JSON.stringify({ username: 'dana', password: 'pw', lastRefresh: new Date(NOW - hoursAgo * HOUR).toISOString(), ...extra }),
  );

beforeEach(() => {
  resetFakes();
  authStore.isAuthenticated = false;
  authStore.userInfo = null;
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
  for (const level of ['log', 'info', 'debug', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});

describe('restoring the session at load', () => {
  it.each([
    ['token only', { auth_token: 't' }],
    ['user only', { auth_user: '{"id":1}' }],
    ['empty token', { auth_token: '', auth_user: '{"id":1}' }],
  ])('%s: stays signed out and removes nothing', (_, items) => {
    for (const [k, v] of Object.entries(items)) storage.setItem(k, v);
    keyring.set('auth_credentials', '{}');
    initAuthFromStorage();
    expect(authStore.isAuthenticated).toBe(false);
    expect(Object.fromEntries(storage.items)).toEqual(items);
    expect(keyring.has('auth_credentials')).toBe(true);
    expect(emitted).toEqual([]);
  });

  it.each([['not JSON', '{broken'], ['JSON null', 'null']])('a user record that is %s removes the whole session', async (_, user) => {
    storage.setItem('auth_token', 't');
    storage.setItem('auth_user', user);
    keyring.set('auth_credentials', '{}');
    initAuthFromStorage();
    expect(authStore.isAuthenticated).toBe(false);
    expect(storage.items.size).toBe(0);
    await runTokenRefreshCheck(); // waits for the removal
    expect(keyring.has('auth_credentials')).toBe(false);
    expect(emitted).toEqual([]);
  });

  it('restores the user and tells every window; an old plain-text record is removed', () => {
    storage.setItem('auth_token', 't');
    storage.setItem('auth_user', '{"id":4,"email":"d@x"}');
    storage.setItem('auth_credentials', '{"password":"old"}');
    initAuthFromStorage();
    expect(authStore).toMatchObject({ isAuthenticated: true, userInfo: { id: 4, email: 'd@x' } });
    expect(emitted).toEqual([{ event: 'auth-changed', payload: { isAuthenticated: true } }]);
    expect(storage.getItem('auth_credentials')).toBeNull();
  });
});

describe('the daily re-login', () => {
  it.each([
    ['exactly 24 hours', 24, true],
    ['23.9 hours', 23.9, false],
    ['a time in the future', -5, false],
    ['much later', 100, true],
  ])('%s since the last refresh: due %s', (_, hours, due) => {
    expect(isRefreshDue(hoursSince(new Date(NOW - hours * HOUR).toISOString(), NOW))).toBe(due);
  });

  it('is never due for a time that does not parse', () => {
    expect(isRefreshDue(hoursSince('yesterday', NOW))).toBe(false);
  });

  it('sends the stored credentials and renews token, time and user', async () => {
    storeCredentials(25);
    authStore.isAuthenticated = true;
    authStore.userInfo = { id: 9, username: 'dana', email: 'old@x', displayName: 'D' };
    const { fetchImpl, bodies } = service({ body: { token: 'new-token', user: { username: 'dana', email: 'new@x' } } });
    expect(await runTokenRefreshCheck(fetchImpl)).toBe(true);
    expect(bodies).toEqual([{ username: 'dana', password: 'pw' }]);
    expect(storage.getItem('auth_token')).toBe('new-token');
    expect(JSON.parse(keyring.get('auth_credentials')!).lastRefresh).toBe(new Date(NOW).toISOString());
    // No id in the reply: this window's id stays; the display name falls back to the user name.
    expect(JSON.parse(storage.getItem('auth_user')!)).toEqual({ id: 9, username: 'dana', email: 'new@x', displayName: 'dana' });
    expect(authStore.userInfo).toEqual({ id: 9, username: 'dana', email: 'new@x', displayName: 'dana' });
    expect(emitted).toEqual([]); // no event, no change of the sign-in state
  });

  it('is not sent before 24 hours, nor without a stored record', async () => {
    const { fetchImpl } = service();
    storeCredentials(23.9);
    expect(await runTokenRefreshCheck(fetchImpl)).toBe(false);
    keyring.clear();
    expect(await runTokenRefreshCheck(fetchImpl)).toBe(false);
    expect(fetchImpl).not.toHaveBeenCalled();
  });

  it('counts from the moved clock of the test program', async () => {
    storeCredentials(1);
    settings.values.clockOffsetMs = 24 * HOUR;
    const { fetchImpl } = service();
    expect(await runTokenRefreshCheck(fetchImpl)).toBe(true);
  });

  it.each([
    ['a refused login', { status: 401, statusText: 'Unauthorized' }],
    ['a reply that is not JSON', { body: 'oops' }],
    ['a reply without a token', { body: { user: { id: 1 } } }],
    ['a network failure', new TypeError('Load failed')],
  ])('%s keeps the old session and answers false', async (_, reply) => {
    storeCredentials(30);
    storage.setItem('auth_token', 'old');
    storage.setItem('auth_user', '{"id":1}');
    const before = keyring.get('auth_credentials');
    const { fetchImpl } = service(reply);
    expect(await refreshAuthToken(fetchImpl)).toBe(false);
    expect(storage.getItem('auth_token')).toBe('old');
    expect(storage.getItem('auth_user')).toBe('{"id":1}');
    expect(keyring.get('auth_credentials')).toBe(before);
  });

  it('a reply without a user renews the token and leaves the user alone; a signed-out window stays signed out', async () => {
    storeCredentials(30);
    storage.setItem('auth_user', '{"id":1}');
    const { fetchImpl } = service({ body: { token: 'n' } });
    expect(await refreshAuthToken(fetchImpl)).toBe(true);
    expect(storage.getItem('auth_token')).toBe('n');
    expect(storage.getItem('auth_user')).toBe('{"id":1}');
    expect(authStore.isAuthenticated).toBe(false);
  });

  it('an unreadable record ends the check without sending and without quoting it', async () => {
    keyring.set('auth_credentials', 'password=hunter2');
    const { fetchImpl } = service();
    expect(await runTokenRefreshCheck(fetchImpl)).toBe(false);
    expect(fetchImpl).not.toHaveBeenCalled();
    const logged = vi.mocked(console.error).mock.calls.map((c) => JSON.stringify(c)).join();
    expect(logged).not.toContain('hunter2');
  });

  // A lock of the kind the webview offers: one holder at a time, in order.
  function stubLocks() {
    let tail = Promise.resolve();
    const locks = {
      request: (_: string, fn: () => Promise<unknown>) => {
        const run = tail.then(fn);
        tail = run.then(
          () => {},
          () => {},
        );
        return run;
      },
    };
    vi.stubGlobal('navigator', { locks });
  }

  it('a failed re-login: the windows send theirs one at a time, and a restart checks again at once', async () => {
    stubLocks();
    storeCredentials(25);
    let sending = 0;
    let overlapped = false;
    const { fetchImpl: failing, bodies } = service(...Array.from({ length: 4 }, () => ({ status: 500, statusText: 'Internal Server Error' })));
    const fetchImpl = (async (...args: Parameters<typeof failing>) => {
      overlapped ||= sending > 0;
      sending += 1;
      try {
        return await failing(...args);
      } finally {
        sending -= 1;
      }
    }) as typeof failing;
    const checkAll = () => Promise.all([runTokenRefreshCheck(fetchImpl), runTokenRefreshCheck(fetchImpl), runTokenRefreshCheck(fetchImpl)]);
    expect(await checkAll()).toEqual([false, false, false]);
    expect(bodies).toHaveLength(3);
    expect(overlapped).toBe(false);
    // The start-up check of the next run, a minute later.
    vi.setSystemTime(NOW + 60_000);
    await runTokenRefreshCheck(fetchImpl);
    expect(bodies).toHaveLength(4);
    expect(storage.getItem('auth_refresh_attempt')).toBeNull();
    vi.unstubAllGlobals();
  });

  it('runs one re-login at a time and re-reads the record after waiting', async () => {
    stubLocks();
    storeCredentials(25);
    const { fetchImpl, bodies } = service();
    const results = await Promise.all([runTokenRefreshCheck(fetchImpl), runTokenRefreshCheck(fetchImpl), runTokenRefreshCheck(fetchImpl)]);
    expect(results).toEqual([true, false, false]);
    expect(bodies).toHaveLength(1);
    vi.unstubAllGlobals();
  });
});

describe('user records of the wrong shape', () => {
  // Each member of the wrong kind is left out, so its default stands; a menu never gets an object.
  it.each([
    ['an object display name', { id: 7, username: 'dana', displayName: { first: 'D' } }, { id: 7, username: 'dana', displayName: 'dana' }],
    ['a list e-mail', { id: 7, username: 'dana', email: ['a@x'] }, { id: 7, username: 'dana', displayName: 'dana' }],
    ['a numeric user name', { id: 7, username: 42, displayName: 'D' }, { id: 7, displayName: 'D' }],
    ['a boolean id', { id: true, username: 'u' }, { id: '1', username: 'u', displayName: 'u' }],
    ['null members', { id: null, email: null, displayName: null, username: 'u' }, { id: '1', username: 'u', displayName: 'u' }],
  ])('a sign-in reply with %s', (_, user, expected) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const reply = readLoginReply({ token: 't', user }, true);
    expect(userFromLogin(reply.user!)).toEqual(expected);
    expect(warn).toHaveBeenCalledTimes(1);
  });

  it('a stored record with an object display name is restored without it, every member a text', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    storage.setItem('auth_token', 't');
    storage.setItem('auth_user', JSON.stringify({ id: 4, username: 'dana', email: { a: 1 }, displayName: { b: 2 } }));
    initAuthFromStorage();
    expect(authStore).toMatchObject({ isAuthenticated: true, userInfo: { id: 4, username: 'dana' } });
    expect(authStore.userInfo).not.toHaveProperty('email');
    expect(authStore.userInfo).not.toHaveProperty('displayName');
  });

  it('a re-login reply with members of the wrong kind keeps texts in the window', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const reply = readLoginReply({ token: 't', user: { id: 3, email: { x: 1 }, displayName: [1] } }, false);
    expect(userFromRefresh(reply.user!, null)).toEqual({ id: 3, username: '', email: '', displayName: '' });
  });
});

describe('reply records', () => {
  it.each([
    ['id 0 becomes "1"', { id: 0, username: 'u' }, { id: '1', username: 'u', displayName: 'u' }],
    ['empty id becomes "1"', { id: '', username: 'u', email: 'e', displayName: 'D' }, { id: '1', username: 'u', email: 'e', displayName: 'D' }],
    ['no id, no names: the names stay missing', {}, { id: '1' }],
    ['an empty display name falls back to the user name', { id: 5, username: 'u', displayName: '' }, { id: 5, username: 'u', displayName: 'u' }],
  ])('login user: %s', (_, reply, expected) => {
    expect(userFromLogin(reply)).toEqual(expected);
  });

  it.each([
    ['no id keeps the window user\'s', {}, { id: 9, username: 'a', email: '', displayName: '' }, { id: 9, username: '', email: '', displayName: '' }],
    ['no id and nobody signed in gives 0', { username: 'u' }, null, { id: 0, username: 'u', email: '', displayName: 'u' }],
    ['a reply id wins', { id: 'x7', displayName: 'X' }, { id: 9, username: '', email: '', displayName: '' }, { id: 'x7', username: '', email: '', displayName: 'X' }],
  ])('re-login user: %s', (_, reply, current, expected) => {
    expect(userFromRefresh(reply, current)).toEqual(expected);
  });

  it.each([
    ['no token', { user: {} }, true],
    ['an empty token', { token: '', user: {} }, true],
    ['no user for a login', { token: 't' }, true],
    ['a user that is not an object', { token: 't', user: 'u' }, true],
    ['no user for a re-login', { token: 't' }, false],
  ])('a reply with %s is refused before anything is written', (_, value, needUser) => {
    const accepted = (() => {
      try {
        readLoginReply(value, needUser);
        return true;
      } catch {
        return false;
      }
    })();
    expect(accepted).toBe(!needUser && 'token' in value && value.token === 't' && !('user' in value));
  });
});

describe('signing in', () => {
  it('writes the session, signs the window in and keeps the re-login record in the keyring only', async () => {
    const { fetchImpl, bodies } = service({ body: { token: 'tk', user: { id: 0, username: 'dana', email: 'd@x', displayName: 'Dana' }, extra: 1 } });
    const outcome = await performLogin(' dana ', 'p w', fetchImpl);
    expect(outcome.ok).toBe(true);
    expect(bodies).toEqual([{ username: ' dana ', password: 'p w' }]);
    expect(storage.getItem('auth_token')).toBe('tk');
    expect(JSON.parse(storage.getItem('auth_user')!)).toEqual({ id: '1', username: 'dana', email: 'd@x', displayName: 'Dana' });
    expect(authStore.isAuthenticated).toBe(true);
    expect(JSON.parse(keyring.get('auth_credentials')!)).toEqual({ username: ' dana ', password: 'p w', lastRefresh: new Date(NOW).toISOString() });
    expect([...storage.items.values()].join()).not.toContain('p w');
    const consoleText = [console.log, console.info, console.debug, console.error]
      .flatMap((f) => vi.mocked(f).mock.calls.map((c) => JSON.stringify(c)))
      .join();
    expect(consoleText).not.toMatch(/p w|"tk"/);
  });

  it.each([
    ['401 with an empty status text', { status: 401, statusText: '' }, 'Login failed: '],
    ['503 with its status text', { status: 503, statusText: 'Service Unavailable' }, 'Login failed: Service Unavailable'],
    ['a reply without a user', { body: { token: 'tk' } }, 'The service sent no user record'],
    ['a reply that is not JSON', { body: '<html>' }, /JSON|token|Unexpected/],
  ])('%s fails and writes nothing', async (_, reply, detail) => {
    const { fetchImpl } = service(reply);
    const outcome = await performLogin('dana', 'pw', fetchImpl);
    expect(outcome.ok).toBe(false);
    const message = (outcome as { error: Error }).error.message;
    if (typeof detail === 'string') expect(message).toBe(detail);
    else expect(message).toMatch(detail);
    expect(storage.items.size).toBe(0);
    expect(keyring.size).toBe(0);
    expect(authStore.isAuthenticated).toBe(false);
  });

  it('a keyring that refuses the record does not turn the sign-in into a failure', async () => {
    credentials.writeSecret.mockRejectedValueOnce('no secret service');
    const outcome = await performLogin('dana', 'pw', service().fetchImpl);
    expect(outcome).toMatchObject({ ok: true, reloginKept: false });
    expect(authStore.isAuthenticated).toBe(true);
    expect(console.error).toHaveBeenCalled();
  });

  it('tells once a run that the daily re-login will need the password, only when the keyring kept nothing', async () => {
    const signIn = async (refused: boolean) => {
      if (refused) credentials.writeSecret.mockRejectedValueOnce('dialog cancelled');
      return tellNoRelogin(await performLogin('dana', 'pw', service().fetchImpl));
    };
    expect(await signIn(false)).toBe(false);
    expect(await signIn(true)).toBe(true);
    expect(await signIn(true)).toBe(false);
    expect(tellNoRelogin({ ok: false, error: new Error('x') })).toBe(false);
  });
});

describe('signing out and the other windows', () => {
  it('clears token, user and keyring entry and tells every window', async () => {
    storage.setItem('auth_token', 't');
    storage.setItem('auth_user', '{"id":1}');
    keyring.set('auth_credentials', '{}');
    authStore.isAuthenticated = true;
    expect(await signOutEverywhere()).toBe(true);
    expect(storage.items.size).toBe(0);
    expect(keyring.size).toBe(0);
    expect(authStore).toMatchObject({ isAuthenticated: false, userInfo: null });
    expect(emitted).toEqual([{ event: 'auth-changed', payload: { isAuthenticated: false } }]);
  });

  it('signs the window out even when the keyring fails, and reports the failure', async () => {
    credentials.deleteSecret.mockRejectedValueOnce('keyring locked');
    authStore.isAuthenticated = true;
    expect(await signOutEverywhere()).toBe(false);
    expect(authStore.isAuthenticated).toBe(false);
  });

  it('follows a sign-in and a sign-out made in another window', async () => {
    await followAuthChanges();
    const send = (isAuthenticated: boolean) =>
      listeners.get('auth-changed')!.forEach((h) => h({ event: 'auth-changed', payload: { isAuthenticated } }));
    storage.setItem('auth_token', 't');
    storage.setItem('auth_user', '{"id":2,"email":"other@x"}');
    send(true);
    expect(authStore.userInfo).toEqual({ id: 2, email: 'other@x' });
    storage.clear();
    send(false);
    expect(authStore.isAuthenticated).toBe(false);
    // A stale sign-out event while a new session is stored changes nothing.
    storage.setItem('auth_token', 't');
    storage.setItem('auth_user', '{"id":3}');
    send(true);
    send(false);
    expect(authStore.isAuthenticated).toBe(true);
  });

  it('follows the storage when it changes after the announcement (another web process)', async () => {
    const page = new EventTarget();
    vi.stubGlobal('addEventListener', page.addEventListener.bind(page));
    await followAuthChanges();
    vi.unstubAllGlobals();
    const send = (isAuthenticated: boolean) =>
      listeners.get('auth-changed')!.forEach((h) => h({ event: 'auth-changed', payload: { isAuthenticated } }));
    const storageChanged = (key: string | null) => page.dispatchEvent(Object.assign(new Event('storage'), { key }));
    storage.setItem('auth_token', 't');
    storage.setItem('auth_user', '{"id":4}');
    send(true);
    // The sign-out is announced while this process still sees the session.
    send(false);
    expect(authStore.isAuthenticated).toBe(true);
    storage.clear();
    storageChanged('auth_token');
    expect(authStore).toMatchObject({ isAuthenticated: false, userInfo: null });
    // A sign-in announced before its storage arrived.
    send(true);
    expect(authStore.isAuthenticated).toBe(false);
    storage.setItem('auth_token', 't');
    storageChanged('auth_token'); // half a session is not one
    expect(authStore.isAuthenticated).toBe(false);
    storage.setItem('auth_user', '{"id":5}');
    storageChanged('auth_user');
    expect(authStore.userInfo).toEqual({ id: 5 });
    // Other keys are not the session's.
    storage.clear();
    storageChanged('theme');
    expect(authStore.isAuthenticated).toBe(true);
  });
});
