// Sign-in, session and the AI client in the real program against the test
// service: the login screen, the header, the agent window's requests, a
// restart, failed logins, the daily re-login across three windows, logout,
// time limits, the document form's bytes, and a native log without secrets.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeProfile, sleep, startApp, waitFor } from './harness.mjs';
import { startService, startSignedIn, submitLogin } from './studioKit.mjs';

const APP_ID = 'ai.tervox.agent';
const PASSWORD = 'pa55-Secret!word';
const TOKEN = 'tok-3f9a1c7e';
const HOUR = 3_600_000;

function nativeLog(profile) {
  const dir = join(profile.data, APP_ID, 'logs');
  if (!existsSync(dir)) return '';
  return readdirSync(dir)
    .map((f) => readFileSync(join(dir, f), 'utf8'))
    .join('\n');
}

const signedIn = (app, label) => app.call(label, 'return window.__TERVOX_TEST__.authStore.isAuthenticated');

const readKeyring = (app) =>
  app.invoke('preference', 'plugin:credentials|read', { name: 'auth_credentials' }).then((r) => (r.ok ? r.value : `error: ${r.error}`));

const storageOf = (app, label) =>
  app.call(label, `return { token: localStorage.getItem('auth_token'), user: localStorage.getItem('auth_user') }`);

const signInFresh = (service, profile = makeProfile(), env = {}) =>
  startSignedIn({ service, profile, env, username: 'dana', password: PASSWORD });

test('signing in from the login screen, the next agent request, a restart and logout', async () => {
  const service = await startService();
  service.addUser({ username: 'dana', password: PASSWORD, token: TOKEN, user: { id: 12, username: 'dana', email: 'dana@firm.example', displayName: 'Dana Levi' } });
  const profile = makeProfile();
  let app = await startApp({ profile, service });
  try {
    assert.equal(await app.call('preference', 'return !!document.querySelector(".auth-overlay")'), true, 'login screen at start');
    await app.call('preference', `window.__hidden = 0; await window.__TERVOX_IPC__.invoke('plugin:event|listen', { event: 'auth-overlay-hidden' });
      const prev = window.__TERVOX_EVENT__; window.__TERVOX_EVENT__ = (m) => { if (m.event === 'auth-overlay-hidden') window.__hidden += 1; prev(m); }; return true;`);
    await submitLogin(app, 'dana', PASSWORD);
    await waitFor(() => app.call('preference', 'return !document.querySelector(".auth-overlay") && !!document.querySelector(".user-profile-button")'), {
      what: 'the overlay gone and the user menu shown',
    });
    await sleep(2600); // past the success panel's own announcement time
    // The hide announces itself; the success panel announces too when its
    // 2.3 s run out before the hide began (a slow keyring on a loaded machine).
    const hidden = await app.call('preference', 'return window.__hidden');
    assert.ok(hidden === 1 || hidden === 2, `auth-overlay-hidden sent ${hidden} times`);

    const [login] = service.requests({ path: '/webhook/auth', method: 'POST' });
    assert.equal(login.rawBody, JSON.stringify({ username: 'dana', password: PASSWORD }));
    assert.equal(login.headers['content-type'], 'application/json');

    assert.equal(await readKeyring(app).then((t) => JSON.parse(t).password), PASSWORD);
    const stored = await storageOf(app, 'agent');
    assert.equal(stored.token, TOKEN);
    assert.equal(JSON.parse(stored.user).email, 'dana@firm.example');
    assert.ok(!(await app.call('preference', 'return JSON.stringify(localStorage)')).includes(PASSWORD), 'no password in local storage');

    // The agent window learnt of the sign-in; its next request carries the e-mail and token.
    await waitFor(() => signedIn(app, 'agent'), { what: 'the agent window signed in' });
    const result = await app.call('agent', 'return await window.__TERVOX_TEST__.ai.sendAgentRequest("summarize", "Clause 4 text")');
    assert.deepEqual(result, { success: true, agentType: 'summarize', data: { result: 'Answer for summarize', metadata: {} } });
    const [task] = service.requests({ path: '/webhook/v2' });
    assert.equal(
      task.rawBody,
      JSON.stringify({ agentType: 'summarize', inputContent: 'Clause 4 text', inputType: 'Text_Selection', customQuery: '', output_language: 'he-IL', userEmail: 'dana@firm.example', userToken: TOKEN }),
    );

    await app.stop();
    app = await startApp({ profile, service });
    await waitFor(() => app.call('preference', 'return !!document.querySelector(".user-profile-button")'), { what: 'signed in after restart' });
    assert.equal(await app.call('preference', 'return !!document.querySelector(".auth-overlay")'), false);
    assert.equal(await signedIn(app, 'main'), true);

    // Logout from the user menu.
    await app.call('preference', 'document.querySelector(".user-profile-button").click(); return true');
    await waitFor(() => app.call('preference', 'return !!document.querySelector(".ant-dropdown-menu")'), { what: 'the user menu open' });
    const menuText = await app.call('preference', 'return document.querySelector(".ant-dropdown-menu").innerText');
    assert.match(menuText, /Dana Levi/);
    assert.match(menuText, /dana@firm\.example/);
    await app.call('preference', 'document.querySelectorAll(".ant-dropdown-menu-item")[1].click(); return true');
    await waitFor(() => app.call('preference', 'return !!document.querySelector(".auth-overlay")'), { what: 'the login screen back' });
    for (const label of ['main', 'preference', 'agent']) {
      await waitFor(async () => !(await signedIn(app, label)), { what: `${label} signed out` });
    }
    assert.deepEqual(await storageOf(app, 'main'), { token: null, user: null });
    assert.equal(await readKeyring(app), null);

    const log = nativeLog(profile);
    assert.ok(!log.includes(PASSWORD), 'no password in the native log');
    assert.ok(!log.includes(TOKEN), 'no token in the native log');
    assert.ok(!log.includes('Clause 4 text'), 'no request body in the native log');
    assert.ok(!app.stdout.includes(PASSWORD) && !app.stdout.includes(TOKEN), 'nothing secret on standard output');
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('failed logins: a 401 without status text, and a reply without a user, write nothing', async () => {
  const service = await startService();
  const app = await startApp({ service });
  try {
    // The session's keyring outlives a program; start from no entry.
    await app.invoke('preference', 'plugin:credentials|delete', { name: 'auth_credentials' });
    service.script('/webhook/auth', { status: 401, statusText: '', body: {} });
    await submitLogin(app, 'dana', PASSWORD);
    const detail = await waitFor(() => app.call('preference', 'const e = document.querySelector(".auth-error-indicator"); return e && e.innerText'), {
      what: 'the error panel',
    });
    assert.match(detail, /\nLogin failed:\s*\n/); // nothing after the colon (innerText drops the blank)

    await app.call('preference', 'document.querySelector(".auth-error-indicator button").click(); return true');
    // "Try again" keeps the user name typed before; the password is typed again.
    const fields = await waitFor(
      () =>
        app.call('preference', `const u = document.querySelector('#login_username'), p = document.querySelector('#login_password');
          return u && p ? [u.value, p.value] : null;`),
      { what: 'the form again' },
    );
    assert.deepEqual(fields, ['dana', '']);
    service.script('/webhook/auth', { body: { token: TOKEN } });
    await submitLogin(app, 'dana', PASSWORD);
    await waitFor(() => app.call('preference', 'return !!document.querySelector(".auth-error-indicator")'), { what: 'the second error panel' });
    assert.deepEqual(await storageOf(app, 'preference'), { token: null, user: null });
    assert.equal(await readKeyring(app), null);
    assert.equal(await signedIn(app, 'preference'), false);
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('past 24 hours the stored credentials are sent once although three windows check', async () => {
  const service = await startService();
  service.addUser({ username: 'dana', password: PASSWORD, token: TOKEN });
  const profile = makeProfile();
  let app = await signInFresh(service, profile);
  const before = JSON.parse(await readKeyring(app)).lastRefresh;
  await app.stop();
  const loginsBefore = service.requests({ path: '/webhook/auth', method: 'POST' }).length;
  service.addUser({ username: 'dana', password: PASSWORD, token: 'tok-renewed', delayMs: 300 });

  app = await startApp({ profile, service, env: { TERVOX_TEST_CLOCK_OFFSET_MS: String(25 * HOUR), TERVOX_CONSOLE_TO_STDOUT: '1' } });
  try {
    // Each window logs its check as it makes it, one window at a time.
    const checked = () => new Set([...app.stdout.matchAll(/^CONSOLE (\w+) debug: \[DEBUG\] Token refresh check /gm)].map((m) => m[1]));
    const t0 = Date.now();
    await waitFor(async () => (await storageOf(app, 'main')).token === 'tok-renewed', { what: 'the renewed token' });
    await waitFor(() => checked().size === 3, { what: "each window's check" });
    const renewal = Date.now() - t0;
    // Nothing is to come: a second re-login would leave with the check that
    // decided on it; allow it five times what the whole renewal took.
    await sleep(Math.max(5 * renewal, 1000));
    const relogins = service.requests({ path: '/webhook/auth', method: 'POST' }).slice(loginsBefore);
    assert.equal(relogins.length, 1, 'one re-login');
    assert.equal(relogins[0].rawBody, JSON.stringify({ username: 'dana', password: PASSWORD }));
    const after = JSON.parse(await readKeyring(app)).lastRefresh;
    assert.ok(Date.parse(after) - Date.parse(before) > 24 * HOUR, 'lastRefresh moved with the clock');
    assert.equal(await signedIn(app, 'preference'), true);
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('a hung service ends in the failure result', async () => {
  const service = await startService();
  service.addUser({ username: 'dana', password: PASSWORD, token: TOKEN });
  const app = await signInFresh(service, makeProfile(), { TERVOX_TEST_AI_TIMEOUT_MS: '1500' });
  try {
    service.script('/webhook/v2', { hang: true }, { agentType: 'translate' });
    const hung = await app.call('agent', `const ai = window.__TERVOX_TEST__.ai;
      const r = await ai.sendAgentRequest('translate', 'text'); return { r, status: ai.getCurrentStatus() };`);
    assert.equal(hung.status, 'error');
    assert.equal(hung.r.success, false);
    assert.match(hung.r.data.result, /^Error: request timed out/);
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('a document request carries its parts in order and its file bytes', async () => {
  const service = await startService();
  service.addUser({ username: 'dana', password: PASSWORD, token: TOKEN });
  const app = await signInFresh(service);
  try {
    service.script('/webhook/v2', { body: { message: 'We will e-mail you' } }, { agentType: 'doc_compare' });
    const bytes = [0x50, 0x4b, 0x03, 0x04, 0x00, 0xff, 0xfe, 0x0d, 0x0a, 0x2d, 0x2d];
    const doc = await app.call(
      'preference',
      `const f1 = new File([new Uint8Array(${JSON.stringify(bytes)})], 'חוזה ישן.docx', { type: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document' });
       const f2 = new File([new Uint8Array([1, 2, 3])], 'new.docx', { type: '' });
       return await window.__TERVOX_TEST__.ai.sendDocumentRequest(f1, 'Compare the two', undefined, 'doc_compare', f2);`,
    );
    assert.deepEqual(doc, { success: true, data: { result: 'We will e-mail you', metadata: { message: 'We will e-mail you' } } });
    const sent = service.requests({ path: '/webhook/v2' }).at(-1);
    assert.deepEqual(
      sent.parts.map((p) => p.name),
      ['agent', 'email', 'instructions', 'file', 'file2', 'userToken', 'responseLang', 'inputType'],
    );
    const part = Object.fromEntries(sent.parts.map((p) => [p.name, p]));
    assert.equal(part.agent.text, 'doc_compare');
    assert.equal(part.email.text, 'dana@example.com');
    assert.equal(part.userToken.text, TOKEN);
    assert.equal(part.file.filename, 'חוזה ישן.docx');
    assert.deepEqual([...Buffer.from(part.file.base64, 'base64')], bytes);
    assert.equal(part.file2.contentType, 'application/octet-stream');
  } finally {
    await app.stop();
    await service.stop();
  }
});
