// The AI agent in the real program against the test service: text selected
// in another X window is captured by the agent shortcut, an agent runs on
// it, the studio shows the answer as rendered Markdown, Copy puts the
// rendered text on the clipboard, and the agent window shows guidance when
// nothing was selected and hides when it loses the focus.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { startService, startSignedIn, waitFor, windowInfo, x, fixture } from './harness.mjs';

const PASSWORD = 'agent-pw-1';
const EMAIL = 'dana@firm.example';
const SELECTED = 'The lessee shall pay the rent on the first day of each month.';
// The script and the handler would each mark the studio's title if they ran.
const ANSWER = '# Lease summary\n\n- Rent is due **monthly**\n- Paid on the first day\n\n<script>document.title = "ran"</script><img src="missing.png" onerror="document.title = \'handler ran\'">';

let service;
let app;
const children = new Set();

/** Starts a fixture window; answers it with its output so far and its window id. */
async function fixtureWindow(program, args = []) {
  const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  children.add(child);
  const w = { child, out: '' };
  child.stdout.on('data', (d) => (w.out += d));
  w.id = await waitFor(() => w.out.match(/READY (\d+)/)?.[1], { what: `${program} ready` });
  return w;
}

const agentShown = async () => windowInfo(await app.xid('agent')).mapped;
const agentPage = () =>
  app.call('agent', `return {
    header: document.querySelector('.agent-window-title')?.innerText ?? null,
    label: document.querySelector('.captured-label')?.textContent ?? null,
    preview: document.querySelector('.captured-preview')?.textContent ?? null,
    list: !!document.querySelector('[data-testid="agent-list"]'),
    noSelection: document.querySelector('[data-testid="no-selection"]')?.innerText ?? null,
  }`);

/** Focuses a window as a click would, then presses the agent shortcut. */
function pressAgentShortcutIn(xid) {
  x('xdotool', ['windowactivate', '--sync', String(xid)]);
  x('xdotool', ['key', '--clearmodifiers', 'alt+a']);
}

before(async () => {
  service = await startService();
  service.addUser({ username: 'dana', password: PASSWORD, token: 'tok-agent', user: { id: 3, username: 'dana', email: EMAIL, displayName: 'Dana' } });
  app = await startSignedIn({ service, username: 'dana', password: PASSWORD, env: process.env.AGENT_E2E_CONSOLE ? { TERVOX_CONSOLE_TO_STDOUT: '1' } : {} });
  await waitFor(() => app.call('agent', 'return window.__TERVOX_TEST__.authStore.isAuthenticated'), { what: 'the agent window signed in' });
});

after(async () => {
  if (process.env.AGENT_E2E_CONSOLE) console.log(app?.stdout);
  for (const c of children) c.kill();
  await app?.stop();
  await service?.stop();
});

test('a selection captured by Alt+A is summarised, and the studio shows and copies the answer', async () => {
  service.script('/webhook/v2', { body: ANSWER }, { agentType: 'summarize' });
  const source = await fixtureWindow(fixture('select-source'), [SELECTED]);
  pressAgentShortcutIn(source.id);

  await waitFor(agentShown, { what: 'the agent window shown by Alt+A' });
  assert.match(source.out, /COPIED/, 'the shortcut made the application copy its selection');
  const shown = await waitFor(async () => {
    const p = await agentPage();
    return p.list && p;
  }, { what: 'the agent list under the captured summary' });
  assert.deepEqual([shown.label, shown.preview], [`${SELECTED.length} תווים`, `${SELECTED.slice(0, 50)}...`], 'count and 50-unit preview');

  const titleBefore = await app.call('preference', 'return document.title');
  await app.call('agent', 'document.querySelector(\'[data-agent-type="summarize"]\').click(); return true');
  const sent = await service.waitForRequest((r) => r.path === '/webhook/v2' && r.json?.agentType === 'summarize', 15000);
  assert.deepEqual(sent.json, {
    agentType: 'summarize',
    inputContent: SELECTED,
    inputType: 'Text_Selection',
    customQuery: '',
    output_language: 'he-IL',
    userEmail: EMAIL,
    userToken: 'tok-agent',
  });

  // The studio comes forward on its results view; the agent window lost the focus and hid.
  const rendered = await waitFor(
    () =>
      app.call('preference', `const m = document.querySelector('.workspace-page .markdown.result-content');
        return m && { h1: m.querySelector('h1')?.textContent, items: [...m.querySelectorAll('li')].map((l) => l.textContent),
          bold: m.querySelector('li strong')?.textContent, script: !!m.querySelector('script'), title: document.title,
          agent: document.querySelector('.workspace-page .agent-type-name')?.textContent }`),
    { what: 'the answer rendered in the studio' },
  );
  assert.deepEqual(rendered, {
    h1: 'Lease summary',
    items: ['Rent is due monthly', 'Paid on the first day'],
    bold: 'monthly',
    script: false,
    title: titleBefore,
    agent: 'סיכום',
  });
  assert.equal(windowInfo(await app.xid('preference')).mapped, true);
  await waitFor(async () => !(await agentShown()), { what: 'the agent window hidden after the studio took the focus' });
  assert.equal(await app.call('agent', 'return !!document.querySelector(\'[data-testid="agent-list"]\')'), false, 'the capture was cleared on blur');

  await app.call('preference', 'document.querySelector(".workspace-page .copy-button").click(); return true');
  const copied = await waitFor(() => {
    const text = x('xclip', ['-o', '-selection', 'clipboard']);
    return text.includes('Lease summary') && text;
  }, { what: 'the rendered answer on the clipboard' });
  assert.equal(copied, 'Lease summary\nRent is due monthly\nPaid on the first day');
  assert.equal(await app.call('preference', 'return document.title'), titleBefore, 'nothing of the answer ran');
});

test('with nothing selected the no-selection panel shows, and losing the focus hides the window', async () => {
  // A window that copies nothing on Control+C.
  const idle = await fixtureWindow(fixture('paste-target'));
  pressAgentShortcutIn(idle.id);
  await waitFor(agentShown, { what: 'the agent window shown' });
  const shown = await waitFor(async () => {
    const p = await agentPage();
    return p.noSelection && p;
  }, { what: 'the no-selection panel' });
  assert.equal(shown.header, 'עוזר בינה מלאכותית');
  assert.match(shown.noSelection, /לא זוהתה בחירה/);
  assert.match(shown.noSelection, /לחץ Alt\+A/);

  x('xdotool', ['windowactivate', '--sync', idle.id]);
  await waitFor(async () => !(await agentShown()), { what: 'the agent window hidden on blur' });
});
