// AI answers in the real program against the test service: a long answer
// shows its first part at once, the rest on request, and Copy takes the text
// of all of it; a long answer is in the studio before its success; reading a
// long answer to its end keeps the page small; code reads left to right in
// a Hebrew answer; form controls in an answer are dropped; a failed request
// says so; a Word document over the size limit is refused before anything
// is sent.
// With ANSWERS_SCREENSHOTS=DIR set, the long answer is also photographed in
// Hebrew and English, light and dark.
import { test as nodeTest } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { closeSync, mkdirSync, mkdtempSync, openSync, ftruncateSync, readdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { BUILD, makeProfile, pageAtRest, waitFor, x } from './harness.mjs';
import { chooseInDialog, openView, startService, startSignedIn } from './studioKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 180000 }, fn);

const APP_ID = 'ai.tervox.agent';
const PASSWORD = 'answers-Pa55';
// The document limit the default build sets, in MB.
const MAX_DOCUMENT_MB = Number(process.env.TERVOX_MAX_DOCUMENT_MB ?? 25);

/** About `bytes` of Markdown: numbered sections of paragraphs with bold words and lists. */
function longAnswer(bytes) {
  const blocks = [];
  let size = 0;
  for (let i = 1; size < bytes; i += 1) {
    const block = i % 10 === 1
      ? `## Clause ${i}\n\nThe parties agree that clause **${i}** binds them both.\n\n- notice in writing\n- thirty days`
      : `Paragraph ${i}: the lessee shall keep the premises in good repair and return them at the end of the term.`;
    blocks.push(block);
    size += block.length + 2;
  }
  return blocks.join('\n\n');
}

/** The text a reader sees of `longAnswer`: no marks, a line for each block and list item. */
const readerText = (markdown) =>
  markdown
    .split('\n')
    .filter((line) => line !== '')
    .map((line) => line.replace(/^#+ /, '').replace(/^- /, '').replace(/\*\*/g, ''))
    .join('\n');

function profileWith({ language = 'en-US', isDark = false } = {}) {
  const profile = makeProfile();
  mkdirSync(join(profile.data, APP_ID), { recursive: true });
  writeFileSync(join(profile.data, APP_ID, '.store.json'), JSON.stringify({ globalStore: { appearance: { language, isDark } } }));
  return profile;
}

async function startStudio(service, look = {}) {
  service.addUser({ username: 'dana', password: PASSWORD, token: 'tok-answers', user: { id: 5, username: 'dana', email: 'dana@firm.example', displayName: 'Dana' } });
  const app = await startSignedIn({ service, username: 'dana', password: PASSWORD, profile: profileWith(look), env: { TERVOX_CONSOLE_TO_STDOUT: '1' } });
  await waitFor(() => app.call('agent', 'return window.__TERVOX_TEST__.authStore.isAuthenticated'), { what: 'the agent window signed in' });
  return app;
}

const page = (app, body) => app.call('preference', body);

/** Runs an agent from the agent window, as its list does; the answer travels to the studio by event. */
const runAgent = (app, agentType) =>
  app.call('agent', `void window.__TERVOX_TEST__.ai.sendAgentRequest(${JSON.stringify(agentType)}, 'The lessee shall pay the rent.'); return true`);

const answerState = (app) =>
  page(app, `const m = document.querySelector('.workspace-page .markdown.result-content');
    return m && { paragraphs: m.querySelectorAll('p').length, parts: m.querySelectorAll('.answer-part').length,
      more: !!document.querySelector('.workspace-page .answer-more-button'),
      note: document.querySelector('.workspace-page .answer-more-note')?.textContent ?? null,
      agent: document.querySelector('.workspace-page .agent-type-name')?.textContent ?? null,
      failed: !!document.querySelector('.workspace-page .workspace-failed') }`);

const clipboard = () => execFileSync('xclip', ['-o', '-selection', 'clipboard'], { maxBuffer: 64 * 1024 * 1024 }).toString();

test('a long answer shows its first part at once, more on request, and Copy takes all of it', async () => {
  const service = await startService();
  const app = await startStudio(service);
  try {
    await openView(app, 'agents/workspace', '.workspace-page');
    const answer = longAnswer(1024 * 1024);
    // Counts what each worker the studio starts is given and gives back.
    await page(app, `const Real = window.Worker;
      window.__workers = [];
      window.Worker = class extends Real {
        constructor(url, options) {
          super(url, options);
          const seen = { url: String(url), name: options?.name ?? null, sent: 0, sentChars: 0, answered: 0 };
          window.__workers.push(seen);
          this.addEventListener('message', () => { seen.answered += 1; });
          const post = this.postMessage.bind(this);
          this.postMessage = (m, ...rest) => { seen.sent += 1; seen.sentChars += String(m?.source ?? '').length; return post(m, ...rest); };
        }
      };
      return true`);
    service.script('/webhook/v2', { body: answer }, { agentType: 'summarize' });
    await runAgent(app, 'summarize');
    const first = await waitFor(async () => {
      const s = await answerState(app);
      return s?.more && s;
    }, { what: 'the first part of the long answer' });
    assert.ok(first.more, 'parts are still hidden');
    assert.ok(first.paragraphs > 20, 'the first part holds a good part of a page');
    assert.ok(first.paragraphs < answer.split('\n\n').length / 10, 'not the whole answer');
    assert.match(first.note, /^A long answer: \d+% of it is shown/);

    // The parser's worker starts from the program's own page scheme.
    // (WebKit keeps no resource timing for the program's scheme: the name comes from the build.)
    const script = readdirSync(join(BUILD, 'web', 'dist', 'assets')).find((n) => /^markdown\.worker-.*\.js$/.test(n));
    const worker = await page(app, `
      const url = new URL('/assets/${script}', location.href).href;
      const w = new Worker(url);
      const html = await new Promise((resolve, reject) => {
        w.onmessage = (e) => resolve(e.data.html);
        w.onerror = (e) => reject(new Error(e.message || 'worker failed'));
        setTimeout(() => reject(new Error('no answer from the worker')), 10000);
        w.postMessage({ id: 1, source: '**x**' });
      });
      w.terminate();
      return { url, html };`);
    const workers = await page(app, 'return window.__workers');
    const markdown = workers.filter((w) => w.name === 'markdown');
    assert.equal(markdown.length, 1, `one parser worker: ${JSON.stringify(workers)}`);
    assert.ok(markdown[0].sent >= 1 && markdown[0].answered >= markdown[0].sent, `the shown part came back from the worker: ${JSON.stringify(markdown[0])}`);
    assert.ok(markdown[0].sentChars > 10000, 'the worker was given the answer itself');
    assert.doesNotMatch(app.stdout, /Markdown worker/, 'no fallback to the page');
    assert.match(worker.url ?? '', /^tervox:\/\/localhost\/assets\/markdown\.worker-.*\.js$/);
    assert.equal(worker.html, '<p><strong>x</strong></p>\n');

    // The page answers while parts are shown on request.
    await page(app, `document.querySelector('.workspace-page .answer-more-button').click(); return true`);
    // Parts far from the view keep only their height, so what grows is the
    // count of parts and the share the note gives, not the paragraphs in the page.
    const percent = (s) => Number(/(\d+)%/.exec(s.note ?? '')?.[1]);
    const second = await waitFor(async () => {
      const s = await answerState(app);
      return s.more && s.parts > first.parts && percent(s) > percent(first) && s;
    }, { what: 'the second part' });
    assert.ok(percent(second) < percent(first) * 3, `a bounded part more: ${percent(first)}% → ${percent(second)}%`);

    await page(app, `document.querySelector('.workspace-page .copy-button').click(); return true`);
    const text = readerText(answer);
    await waitFor(() => clipboard().length === text.length, { timeout: 30000, what: 'the whole answer on the clipboard' });
    assert.equal(clipboard(), text);
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('an answer with a form shows no field or button; a failed request says it failed', async () => {
  const service = await startService();
  const app = await startStudio(service);
  try {
    await openView(app, 'agents/workspace', '.workspace-page');
    service.script('/webhook/v2', { body: 'Search here:\n\n<form action="https://evil.example"><input name="q"><button>go</button><select><option>one</option></select></form>' }, { agentType: 'research' });
    await runAgent(app, 'research');
    const shown = await waitFor(
      () => page(app, `const m = document.querySelector('.workspace-page .markdown.result-content');
        return m && /Search here/.test(m.textContent) && { controls: m.querySelectorAll('form, input, button, select, option, textarea').length, text: m.textContent.replace(/\\s+/g, ' ').trim() }`),
      { what: 'the answer with a form' },
    );
    assert.deepEqual(shown, { controls: 0, text: 'Search here: go' });

    service.script('/webhook/v2', { status: 500, body: 'Internal Server Error' }, { agentType: 'summarize' });
    await runAgent(app, 'summarize');
    const failed = await waitFor(
      () => page(app, `const f = document.querySelector('.workspace-page .workspace-failed'); return f && { text: f.textContent, answer: !!document.querySelector('.workspace-page .markdown.result-content') }`),
      { what: 'the failure shown' },
    );
    assert.match(failed.text, /The request failed/);
    assert.equal(failed.answer, false, 'the earlier answer does not stand as the answer to this request');
    // xclip stays to serve the text: its output pipes are not waited on.
    execFileSync('xclip', ['-selection', 'clipboard'], { input: 'before', stdio: ['pipe', 'ignore', 'ignore'] });
    await page(app, `document.querySelector('.workspace-page .copy-button').click(); return true`);
    await waitFor(() => page(app, `return [...document.querySelectorAll('.ant-message-notice')].some((n) => /No content to copy/.test(n.textContent))`), { what: 'nothing to copy' });
    assert.equal(clipboard(), 'before');
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('hostile answers show their first part without holding the studio', async () => {
  const service = await startService();
  const app = await startStudio(service);
  try {
    await openView(app, 'agents/workspace', '.workspace-page');
    // What Copy takes: the text a reader sees of the whole answer, a line between its parts.
    for (const [agentType, label, answer, copied] of [
      ['summarize', 'Summarize', '<div>x'.repeat(100_000), 'x'.repeat(100_000)],
      ['translate', 'Translate', '['.repeat(60_000) + '*a'.repeat(60_000), '['.repeat(60_000) + 'a'.repeat(60_000)],
    ]) {
      service.script('/webhook/v2', { body: answer }, { agentType });
      await runAgent(app, agentType);
      // The studio answers the test channel all along; a stalled page would time these calls out.
      await waitFor(async () => {
        const s = await answerState(app);
        return s?.more && s.agent === label;
      }, { what: `the first part of the ${agentType} answer` });
      await page(app, `document.querySelector('.workspace-page .copy-button').click(); return true`);
      await waitFor(() => clipboard().replace(/\n/g, '') === copied, { timeout: 30000, what: `the whole ${agentType} answer on the clipboard` });
    }
  } finally {
    await app.stop();
    await service.stop();
  }
});

/** What the results view shows, a word for each state: the spinner, the answer's first heading, its first part coming, else "other". */
const watchShown = (app) =>
  page(app, `const root = document.querySelector('.workspace-page');
    const now = () => root.querySelector('.workspace-loading') ? 'loading'
      : root.querySelector('.result-content h1')?.textContent
        ?? (root.querySelector('.answer-more .ant-spin') ? 'its first part coming' : 'other');
    window.__shown = [now()];
    new MutationObserver(() => {
      const s = now();
      if (s !== window.__shown.at(-1)) window.__shown.push(s);
    }).observe(root, { subtree: true, childList: true, characterData: true });
    return true`);

test('a long answer reaches the studio before its success, so the earlier answer never shows as its own', async () => {
  const service = await startService();
  const app = await startStudio(service);
  try {
    await openView(app, 'agents/workspace', '.workspace-page');
    service.script('/webhook/v2', { body: '# First answer' }, { agentType: 'summarize' });
    await runAgent(app, 'summarize');
    await waitFor(async () => (await page(app, `return document.querySelector('.workspace-page .result-content h1')?.textContent`)) === 'First answer', { what: 'the first answer' });

    await watchShown(app);
    // The channel between the pages is the slower way: what the agent window sends on it arrives a second late.
    await app.call('agent', `const post = BroadcastChannel.prototype.postMessage;
      BroadcastChannel.prototype.postMessage = function (message) { setTimeout(() => post.call(this, message), 1000); };
      return true`);
    service.script('/webhook/v2', { body: `# Long answer\n\n${longAnswer(1024 * 1024)}` }, { agentType: 'summarize' });
    await runAgent(app, 'summarize');
    await waitFor(async () => (await page(app, 'return window.__shown.at(-1)')) === 'Long answer', { timeout: 60000, what: 'the long answer' });
    const shown = (await page(app, 'return window.__shown')).filter((s) => s !== 'its first part coming');
    assert.deepEqual(shown, ['First answer', 'loading', 'Long answer']);
  } finally {
    await app.stop();
    await service.stop();
  }
});

nodeTest('reading a 3 MiB answer to its end keeps the page small, and Copy takes the whole answer', { timeout: 600000 }, async () => {
  const service = await startService();
  const app = await startStudio(service);
  try {
    await openView(app, 'agents/workspace', '.workspace-page');
    const answer = longAnswer(3 * 1024 * 1024);
    service.script('/webhook/v2', { body: answer }, { agentType: 'summarize' });
    await runAgent(app, 'summarize');
    await waitFor(async () => (await answerState(app))?.more, { what: 'the first part' });
    // Read on as a user does: scroll down to "Show more" and press it, until the end.
    let most = 0;
    let clicks = 0;
    for (;;) {
      const step = await page(app, `const b = document.querySelector('.workspace-page .answer-more-button');
        const elements = document.querySelectorAll('.workspace-page .result-content *').length;
        if (!b) return { done: true, elements };
        b.scrollIntoView({ block: 'end' });
        b.click();
        return { done: false, elements }`);
      most = Math.max(most, step.elements);
      if (step.done) break;
      clicks += 1;
      await waitFor(() => page(app, `return !document.querySelector('.workspace-page .answer-more .ant-spin')`), { what: `part ${clicks + 1}` });
    }
    assert.ok(clicks > 100, `the answer came in ${clicks + 1} parts`);
    // One part is a few hundred elements: the page holds those in view, not the whole answer.
    assert.ok(most < 5000, `at most ${most} elements on the page`);
    const last = answer.slice(answer.lastIndexOf('\n\n') + 2);
    await page(app, `document.querySelector('.workspace-page .answer-part:last-child').scrollIntoView({ block: 'end' }); return true`);
    await waitFor(
      () => page(app, `return document.querySelector('.workspace-page .result-content').textContent.includes(${JSON.stringify(last)})`),
      { what: 'the end of the answer at the bottom' },
    );

    await page(app, `document.querySelector('.workspace-page .copy-button').click(); return true`);
    const expected = readerText(answer);
    await waitFor(() => clipboard().length === expected.length, { timeout: 60000, what: 'the whole answer on the clipboard' });
    assert.equal(clipboard(), expected);
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('code in a Hebrew answer runs left to right and opens at its start', async () => {
  const service = await startService();
  const app = await startStudio(service, { language: 'he-IL' });
  try {
    await openView(app, 'agents/workspace', '.workspace-page');
    const code = `const total = items.reduce((sum, item) => sum + item.price, 0); // ${'x'.repeat(300)}`;
    service.script('/webhook/v2', { body: `הנה הקוד המבוקש:\n\n\`\`\`\n${code}\nreturn total;\n\`\`\`\n\nהמשתנה \`total\` מחזיק את הסכום.` }, { agentType: 'summarize' });
    await runAgent(app, 'summarize');
    const shown = await waitFor(
      () => page(app, `const m = document.querySelector('.workspace-page .result-content');
        const pre = m?.querySelector('pre');
        if (!pre) return null;
        const range = document.createRange();
        const text = pre.querySelector('code').firstChild;
        range.setStart(text, 0);
        range.setEnd(text, 1);
        const first = range.getBoundingClientRect();
        const box = pre.getBoundingClientRect();
        return { answer: getComputedStyle(m).direction, block: getComputedStyle(pre).direction,
          inline: getComputedStyle(m.querySelector('p code')).direction,
          scrolls: pre.scrollWidth > pre.clientWidth,
          firstFromLeft: Math.round(first.left - box.left), firstVisible: first.left >= box.left && first.right <= box.right }`),
      { what: 'the Hebrew answer with code' },
    );
    assert.deepEqual(shown, { answer: 'rtl', block: 'ltr', inline: 'ltr', scrolls: true, firstFromLeft: 12, firstVisible: true });
  } finally {
    await app.stop();
    await service.stop();
  }
});

// ---- the document size limit, through the system's file dialog ----

test('a Word document over the size limit is refused with the limit named, and nothing is sent', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'tervox-answers-'));
  const big = join(dir, 'huge-contract.docx');
  const fd = openSync(big, 'w');
  ftruncateSync(fd, MAX_DOCUMENT_MB * 1024 * 1024 + 1);
  closeSync(fd);
  const service = await startService();
  const app = await startStudio(service);
  try {
    await openView(app, 'documents/workspace', '[data-wizard="generator"]');
    await chooseInDialog(app, big);
    const toast = await waitFor(
      () => page(app, `return [...document.querySelectorAll('.ant-message-notice')].map((n) => n.textContent).find((t) => /larger than/.test(t)) ?? null`),
      { what: 'the size refusal' },
    );
    assert.equal(toast, `The file is larger than ${MAX_DOCUMENT_MB} MB`);
    assert.equal(await page(app, `return document.querySelector('.document-file-info')?.textContent ?? null`), null, 'the file is not selected');
    assert.deepEqual(service.requests({ path: '/webhook/v2' }), []);
  } finally {
    await app.stop();
    await service.stop();
  }
});

const shots = process.env.ANSWERS_SCREENSHOTS;
nodeTest('screenshots of a long answer in both languages and themes', { skip: !shots, timeout: 600000 }, async () => {
  mkdirSync(shots, { recursive: true });
  for (const language of ['he-IL', 'en-US']) {
    for (const isDark of [false, true]) {
      const service = await startService();
      const app = await startStudio(service, { language, isDark });
      try {
        await openView(app, 'agents/workspace', '.workspace-page');
        const intro = language === 'he-IL' ? 'סיכום החוזה, והקוד שמחשב את דמי השכירות (`rent`) לכל התקופה:' : 'A summary of the lease, and the code that works out the rent (`rent`) for the whole term:';
        const code = '```\nconst rent = (months, monthly) => months * monthly; // the whole term, before any discount is taken off the total\nconsole.log(rent(12, 4500));\n```';
        service.script('/webhook/v2', { body: `${intro}\n\n${code}\n\n${longAnswer(200 * 1024)}` }, { agentType: 'summarize' });
        await runAgent(app, 'summarize');
        await waitFor(async () => (await answerState(app))?.more, { what: 'the first part' });
        const xid = String(await app.xid('preference'));
        x('xdotool', ['windowmove', '--sync', xid, '0', '0']);
        x('xdotool', ['windowsize', '--sync', xid, '1200', '860']);
        x('xdotool', ['windowactivate', '--sync', xid]);
        const name = `${language}-${isDark ? 'dark' : 'light'}`;
        await pageAtRest(app);
        execFileSync('import', ['-window', 'root', '-crop', '1210x900+0+0', join(shots, `answer-top-${name}.png`)]);
        await page(app, `document.querySelector('.workspace-page .answer-more-button').scrollIntoView({ block: 'center' }); return true`);
        await pageAtRest(app);
        execFileSync('import', ['-window', 'root', '-crop', '1210x900+0+0', join(shots, `answer-${name}.png`)]);
      } finally {
        await app.stop();
        await service.stop();
      }
    }
  }
});
