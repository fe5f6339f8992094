// The AI agent in the real program against the test service: text selected
// in another X window is captured by the agent shortcut, an agent runs on
// it, the studio shows the answer as rendered Markdown, Copy puts the
// rendered text on the clipboard, and the agent window shows guidance when
// nothing was selected and hides when it loses the focus. Each agent of the
// list runs through the window's own controls (a query, a saved prompt or a
// saved instruction where it takes one), and the recent answers view after
// those runs.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { fixture, waitFor, windowInfo, x } from './harness.mjs';
import { openView, pickOption, pointAndClick, screenPoint, startService, startSignedIn } from './studioKit.mjs';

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

test('a selection copied from a word processor as HTML is previewed by its text, not its markup', async () => {
  const text = 'Clause 4: the deposit is returned within thirty days of the end of the lease.';
  // The shape a word processor gives its HTML: a whole document with its own head.
  const html = `<!DOCTYPE html>\n<html>\n<head>\n\t<meta http-equiv="content-type" content="text/html; charset=utf-8"/>\n\t<title></title>\n\t<style type="text/css">p { margin-bottom: 0.1in; line-height: 115% }</style>\n</head>\n<body lang="en-US" dir="ltr"><p style="margin-bottom: 0in">${text}</p>\n</body>\n</html>`;
  const source = await fixtureWindow(fixture('select-source'), [text, html]);
  pressAgentShortcutIn(source.id);
  const shown = await waitFor(async () => {
    const p = (await agentShown()) && (await agentPage());
    return p?.list && p;
  }, { what: 'the agent list under the captured summary' });
  assert.deepEqual([shown.label, shown.preview], [`${text.length} תווים`, `${text.slice(0, 50)}...`]);
  x('xdotool', ['windowactivate', '--sync', source.id]);
  await waitFor(async () => !(await agentShown()), { what: 'the agent window hidden on blur' });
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

// ---- every agent of the list, as the user runs it ----

/** Sets a text area of the agent window as typing does, so React sees the change. */
const typeQuery = (text) =>
  app.call('agent', `const el = document.querySelector('[data-testid="agent-query"]');
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(el, ${JSON.stringify(text)});
    el.dispatchEvent(new Event('input', { bubbles: true }));
    return true`);

const editorState = () =>
  app.call('agent', `const e = document.querySelector('[data-testid="agent-editor"]');
    return e && {
      instruction: e.querySelector('.agent-editor-instruction')?.textContent,
      query: e.querySelector('[data-testid="agent-query"]')?.value ?? null,
      error: e.querySelector('.agent-query-error-text')?.textContent ?? null,
      buttons: [...e.querySelectorAll('.agent-editor-footer button')].map((b) => b.textContent + (b.disabled ? ' (disabled)' : '')),
    }`);

const clickInAgent = (selector) => pointAndClick(app, selector, { label: 'agent' });

/** Opens the editor a row's click opens and waits for it. */
async function openEditorOf(agentType) {
  await clickInAgent(`[data-agent-type="${agentType}"]`);
  return waitFor(editorState, { what: `the editor of ${agentType}` });
}

const PER_RUN = 'אנא הזן שאילתה מותאמת אישית עבור הפעלה זו.';
const QUERY_REQUIRED = 'נדרשת שאילתה מותאמת אישית עבור סוג סוכן זה.';
const PROMPT_TITLE = 'Legal Case Summary';
const PROMPT_CONTENT =
  "Please summarize the following legal case, highlighting the key facts, legal issues, arguments presented by each party, and the court's reasoning and decision.";

/** A query-required agent: the editor asks for this run's query before Activate. */
const withQuery = (query) => async (agentType) => {
  const opened = await openEditorOf(agentType);
  assert.deepEqual(opened, { instruction: PER_RUN, query: '', error: QUERY_REQUIRED, buttons: ['שמור (disabled)', 'הפעל סוכן (disabled)'] }, 'a blank query blocks the run');
  await typeQuery('   ');
  assert.equal((await editorState()).error, QUERY_REQUIRED, 'white space is blank');
  await typeQuery(query);
  const typed = await waitFor(async () => {
    const e = await editorState();
    return e.error === null && e;
  }, { what: 'the query accepted' });
  assert.deepEqual(typed.buttons, ['שמור', 'הפעל סוכן']);
  await clickInAgent('.agent-editor-footer button.ant-btn-primary');
};

/** My Prompts: a saved prompt is chosen in the selector and sent as the query. */
const withPrompt = (title) => async (agentType) => {
  const opened = await openEditorOf(agentType);
  assert.deepEqual(opened, { instruction: 'בחר פרומפט מהאוסף שלך לשימוש.', query: null, error: null, buttons: ['שמור (disabled)', 'הפעל סוכן (disabled)'] });
  await pickOption(app, '[data-testid="agent-editor"] .ant-select', title, async () => (await editorState())?.query === PROMPT_CONTENT, { label: 'agent' });
  assert.deepEqual(await editorState(), { instruction: 'ערוך או אשר את הפרומפט למטה לפני שליחה.', query: PROMPT_CONTENT, error: null, buttons: ['שמור', 'הפעל סוכן'] });
  await clickInAgent('.agent-editor-footer button.ant-btn-primary');
};

/** A direct agent: a click on its row runs it. */
const direct = (agentType) => clickInAgent(`[data-agent-type="${agentType}"]`);

/** A direct agent with an instruction saved through its row's settings action first. */
const withSavedInstruction = (text) => async (agentType) => {
  const row = `[data-agent-type="${agentType}"]`;
  // The settings action is the row's icon, and only while the pointer is over the row.
  const icon = await screenPoint(app, `${row} [data-testid="agent-settings"]`, { label: 'agent' });
  x('xdotool', ['windowactivate', '--sync', String(icon.xid)]);
  x('xdotool', ['mousemove', '--sync', String(icon.x), String(icon.y)]);
  await waitFor(() => app.call('agent', `return !!document.querySelector('${row}.agent-row-hovered')`), { what: 'the row hovered' });
  x('xdotool', ['click', '1']);
  const opened = await waitFor(editorState, { what: 'the custom-instructions editor' });
  assert.deepEqual(opened, { instruction: 'הוראות מותאמות אישית לפעולת AI זו.', query: '', error: null, buttons: ['שמור'] }, 'the settings editor, not a run');
  await typeQuery(`  ${text}  `);
  await clickInAgent('.agent-editor-footer button');
  await waitFor(() => app.call('agent', `return !!document.querySelector('[data-testid="agent-list"]')`), { what: 'the list after Save' });
  assert.deepEqual(JSON.parse(await app.call('agent', `return localStorage.getItem('custom_queries')`)), { [agentType]: text }, 'saved trimmed');
  await direct(agentType);
};

const AGENTS = [
  // agent type, the label over its answer, how the user runs it, the custom query the service receives
  ['improve', 'שיפור', direct, ''],
  ['translate', 'תרגום', withSavedInstruction('Into plain English'), 'Into plain English'],
  ['summarize', 'סיכום', direct, ''],
  ['research', 'מחקר', direct, ''],
  ['auto_agent', 'הסוכן שלי', withQuery('  Who pays the rent?\n'), 'Who pays the rent?'],
  ['custom', 'מותאם אישית', withQuery('List every date'), 'List every date'],
  ['myprompts_agent', 'הפרומפטים שלי', withPrompt(PROMPT_TITLE), PROMPT_CONTENT],
];

for (const [agentType, label, run, customQuery] of AGENTS) {
  test(`${agentType} runs from the agent list on the selection, and the studio shows its answer under its name`, async () => {
    // A selection of its own: one already on the clipboard would not count as selected.
    const selected = `${SELECTED} (${agentType})`;
    const selection = await fixtureWindow(fixture('select-source'), [selected]);
    pressAgentShortcutIn(selection.id);
    await waitFor(async () => (await agentShown()) && (await agentPage()).list, { what: 'the agent list' });
    const since = Date.now();
    await run(agentType);

    const sent = await service.waitForRequest((r) => r.path === '/webhook/v2' && r.at >= since, 15000);
    assert.deepEqual(sent.json, {
      agentType,
      inputContent: selected,
      inputType: 'Text_Selection',
      customQuery,
      output_language: 'he-IL',
      userEmail: EMAIL,
      userToken: 'tok-agent',
    });
    // The test service's own answer for the type.
    const shown = await waitFor(
      () => app.call('preference', `const m = document.querySelector('.workspace-page .markdown.result-content');
        return m?.textContent.trim() === ${JSON.stringify(`Answer for ${agentType}`)} && document.querySelector('.workspace-page .agent-type-name')?.textContent`),
      { what: `the answer of ${agentType} in the studio` },
    );
    assert.equal(shown, label);
    await waitFor(async () => !(await agentShown()), { what: 'the agent window hidden' });
    assert.equal(service.requests({ path: '/webhook/v2' }).filter((r) => r.at >= since).length, 1, 'one request per run');
  });
}

test('after several runs the recent answers view shows its list, which nothing fills', async () => {
  await openView(app, 'agents/templates', '.workspace-page .recent-responses-list');
  assert.deepEqual(
    await app.call('preference', `const list = document.querySelector('.workspace-page .recent-responses-list');
      return { title: list.querySelector('.recent-title')?.textContent, empty: list.querySelector('.empty-state')?.textContent,
        rows: list.querySelectorAll('.response-item').length, answer: !!document.querySelector('.workspace-page .markdown.result-content') }`),
    { title: 'תשובות אחרונות', empty: 'אין עדיין תשובות אחרונות.', rows: 0, answer: false },
  );
});
