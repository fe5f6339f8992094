// The Document Architect in the real program against the test service: Word
// documents chosen in the system's file dialog, their bytes on the wire, the
// comparison's two files, improved instructions, a service that never
// answers, the completion dialog that only OK closes, and documents that are
// missing or may not be read.
import { test as nodeTest } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { crc32, makeProfile, sleep, waitFor, windowInfo, x } from './harness.mjs';
import { chooseInDialog, openView, startService, startSignedIn } from './studioKit.mjs';

const test = (name, fn) => nodeTest(name, { timeout: 120000 }, fn);

const APP_ID = 'ai.tervox.agent';
const PASSWORD = 'pa55-Secret!word';
const TOKEN = 'tok-docs-1';
const WORD_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
const DOCUMENT_PARTS = ['agent', 'email', 'instructions', 'file', 'userToken', 'responseLang', 'inputType'];

// ---- a real Word document: a stored (uncompressed) zip of the three parts Word needs ----

function zip(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, text] of entries) {
    const data = Buffer.from(text, 'utf8');
    const fileName = Buffer.from(name, 'utf8');
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(fileName.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(fileName.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, fileName, data);
    centrals.push(central, fileName);
    offset += local.length + fileName.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

function wordDocument(text) {
  return zip([
    [
      '[Content_Types].xml',
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>' +
        '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
    ],
    [
      '_rels/.rels',
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>',
    ],
    [
      'word/document.xml',
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">' +
        `<w:body><w:p><w:r><w:t>${text}</w:t></w:r></w:p></w:body></w:document>`,
    ],
  ]);
}

const sha256 = (buf) => createHash('sha256').update(buf).digest('hex');

/** Files on disk for the dialog: two Word documents and a PDF. */
function makeFiles() {
  const dir = mkdtempSync(join(tmpdir(), 'tervox-docs-'));
  const files = {
    original: join(dir, 'original-contract.docx'),
    revised: join(dir, 'contract-v2.docx'),
    pdf: join(dir, 'brief.pdf'),
  };
  writeFileSync(files.original, wordDocument('The original agreement'));
  writeFileSync(files.revised, wordDocument('The revised agreement, with a new clause'));
  writeFileSync(files.pdf, '%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n');
  return files;
}

// ---- driving the studio page ----

const page = (app, body) => app.call('preference', body);

const openWizard = (app, view) =>
  openView(app, view, `[data-wizard="${view === 'documents/compare' ? 'compare' : 'generator'}"]`);

const modalOpen = (app) =>
  page(app, `const m = document.querySelector('.document-completion-modal'); return !!m && m.getBoundingClientRect().width > 0`);
/** Drops files built in the page on the upload area, as the webview delivers a drop. */
const dropFiles = (app, files) =>
  page(app, `
    const dt = new DataTransfer();
    for (const [name, type] of ${JSON.stringify(files)}) dt.items.add(new File([new Uint8Array([80, 75, 3, 4])], name, { type }));
    const area = document.querySelector('.ant-upload-drag');
    area.dispatchEvent(new DragEvent('dragover', { bubbles: true, cancelable: true, dataTransfer: dt }));
    area.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dt }));
    return true;`);
const toasts = (app) => page(app, `return [...document.querySelectorAll('.ant-message-notice')].map((n) => n.textContent)`);
const fileInfo = (app) => page(app, `return document.querySelector('.document-file-info')?.textContent ?? null`);

async function typeInstructions(app, text) {
  await page(app, `
    const area = document.querySelector('.documents-page textarea');
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(area, ${JSON.stringify(text)});
    area.dispatchEvent(new Event('input', { bubbles: true }));
    return true;`);
}

const clickIn = (app, selector) =>
  page(app, `const el = document.querySelector(${JSON.stringify(selector)}); if (!el) return false; el.click(); return true;`);

/** A profile whose settings file sets the interface language and theme. */
function profileWith({ language = 'en-US', isDark = false } = {}) {
  const profile = makeProfile();
  mkdirSync(join(profile.data, APP_ID), { recursive: true });
  writeFileSync(join(profile.data, APP_ID, '.store.json'), JSON.stringify({ globalStore: { appearance: { language, isDark } } }));
  return profile;
}

async function startStudio(service, { env, wrap, ...look } = {}) {
  service.addUser({
    username: 'dana',
    password: PASSWORD,
    token: TOKEN,
    user: { id: 12, username: 'dana', email: 'dana@firm.example', displayName: 'Dana Levi' },
  });
  return startSignedIn({ service, username: 'dana', password: PASSWORD, profile: profileWith(look), env, wrap });
}

test('a Word document chosen in the file dialog reaches the service unchanged; a PDF is refused', async () => {
  const files = makeFiles();
  const service = await startService();
  const app = await startStudio(service);
  try {
    service.script('/webhook/v2', { body: { message: 'Accepted' } }, { agentType: 'doc_architect' });
    await openWizard(app, 'documents/workspace');

    await chooseInDialog(app, files.pdf);
    await waitFor(async () => (await toasts(app)).some((t) => /DOCX/.test(t)), { what: 'the type error' });
    assert.equal(await fileInfo(app), null, 'the PDF is not selected');

    await chooseInDialog(app, files.original);
    await waitFor(() => fileInfo(app), { what: 'the chosen document' });
    assert.match(await fileInfo(app), /original-contract\.docx/);
    await clickIn(app, '.document-next-button');
    await waitFor(() => page(app, `return !!document.querySelector('.documents-page textarea')`), { what: 'the instructions step' });
    await typeInstructions(app, 'Add an arbitration clause');
    await clickIn(app, '.document-submit-button');

    const sent = await service.waitForRequest((r) => r.path === '/webhook/v2' && r.parts);
    assert.deepEqual(sent.parts.map((p) => p.name), DOCUMENT_PARTS, 'parts in order, no file2');
    const part = Object.fromEntries(sent.parts.map((p) => [p.name, p]));
    assert.deepEqual(
      [part.agent.text, part.email.text, part.instructions.text, part.userToken.text, part.inputType.text],
      ['doc_architect', 'dana@firm.example', 'Add an arbitration clause', TOKEN, 'Text_Entered'],
    );
    assert.equal(part.file.filename, 'original-contract.docx');
    assert.equal(part.file.contentType, WORD_TYPE);
    assert.equal(sha256(Buffer.from(part.file.base64, 'base64')), sha256(readFileSync(files.original)), 'the bytes as on disk');

    await waitFor(() => modalOpen(app), { what: 'the completion dialog' });
    // Beside the dialog on its mask, then Escape: it stays.
    const win = windowInfo(await app.xid('preference'));
    x('xdotool', ['mousemove', '--sync', String(win.x + 40), String(win.y + win.height - 40), 'click', '1']);
    x('xdotool', ['key', 'Escape']);
    await sleep(800); // nothing is to come: allow the time the dialog would take to close
    assert.equal(await modalOpen(app), true, 'still open after the mask and Escape');
    // Escape also hides the window it is pressed in; bring the studio back for OK.
    await app.invoke('preference', 'plugin:mor-window|show_window');
    await waitFor(async () => windowInfo(await app.xid('preference')).mapped, { what: 'the studio shown again' });
    await clickIn(app, '.document-completion-ok');
    await waitFor(async () => !(await modalOpen(app)), { what: 'the dialog closed by OK' });
    assert.deepEqual(await page(app, `return {
      file: !!document.querySelector('.document-file-info'),
      active: !!document.querySelector('.active-step-0'),
      steps: [...document.querySelectorAll('.ant-steps-item')].map((s) => /ant-steps-item-(finish|process|wait)/.exec(s.className)[1]),
    }`), { file: false, active: true, steps: ['process', 'wait'] }, 'an empty wizard on Upload');
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('the comparison sends the original as "file" and the new version as "file2"', async () => {
  const files = makeFiles();
  const service = await startService();
  const app = await startStudio(service);
  try {
    service.script('/webhook/v2', { body: {} }, { agentType: 'doc_compare' });
    await openWizard(app, 'documents/compare');
    await chooseInDialog(app, files.revised);
    await waitFor(() => fileInfo(app), { what: 'a first choice' });
    // Another view and back: a fresh wizard.
    await openWizard(app, 'documents/workspace');
    await openWizard(app, 'documents/compare');
    assert.equal(await fileInfo(app), null, 'nothing chosen after coming back');

    await chooseInDialog(app, files.original);
    await waitFor(() => fileInfo(app), { what: 'the original chosen' });
    await clickIn(app, '.document-next-button');
    await waitFor(() => page(app, `return !!document.querySelector('.active-step-1')`), { what: 'the new version step' });
    await chooseInDialog(app, files.revised);
    await waitFor(() => fileInfo(app), { what: 'the new version chosen' });
    await clickIn(app, '.document-next-button');
    await waitFor(() => page(app, `return !!document.querySelector('.documents-page textarea')`), { what: 'the instructions step' });
    await typeInstructions(app, 'I wrote the original; the other side sent the new version.');
    await clickIn(app, '.document-submit-button');

    const sent = await service.waitForRequest((r) => r.path === '/webhook/v2' && r.parts);
    assert.deepEqual(
      sent.parts.map((p) => p.name),
      ['agent', 'email', 'instructions', 'file', 'file2', 'userToken', 'responseLang', 'inputType'],
    );
    const part = Object.fromEntries(sent.parts.map((p) => [p.name, p]));
    assert.equal(part.agent.text, 'doc_compare');
    assert.deepEqual([part.file.filename, part.file2.filename], ['original-contract.docx', 'contract-v2.docx']);
    assert.equal(sha256(Buffer.from(part.file.base64, 'base64')), sha256(readFileSync(files.original)));
    assert.equal(sha256(Buffer.from(part.file2.base64, 'base64')), sha256(readFileSync(files.revised)));
    await waitFor(() => modalOpen(app), { what: 'the completion dialog' });
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('Improve Instructions puts the service\'s instructions in the field and stays on the step', async () => {
  const service = await startService();
  const app = await startStudio(service);
  try {
    await openWizard(app, 'documents/workspace');
    await dropFiles(app, [['lease.docx', WORD_TYPE]]);
    await waitFor(() => fileInfo(app), { what: 'the dropped document' });
    await clickIn(app, '.document-next-button');
    await waitFor(() => page(app, `return !!document.querySelector('.documents-page textarea')`), { what: 'the instructions step' });

    for (const [reply, typed, improved, toast] of [
      // A marked reply: the quoted text, its line break kept.
      ['[API RESPONSE] Revised "Add an arbitration clause\nseated in Tel Aviv"', 'add arbitration', 'Add an arbitration clause\nseated in Tel Aviv',
        'Successfully extracted instructions from API response'],
      // The service's list form: its content, without the quotes around it.
      [[{ responseContent: ' "Cap the indemnity\nat the fees paid" ', responseTitle: 'Indemnity' }], 'cap indemnity', 'Cap the indemnity\nat the fees paid',
        'Instructions improved successfully'],
    ]) {
      service.script('/webhook/v2', { body: reply }, { agentType: 'doc_instructions' });
      await typeInstructions(app, typed);
      const since = Date.now();
      await clickIn(app, '.document-improve-button');
      const sent = await service.waitForRequest((r) => r.path === '/webhook/v2' && r.json?.agentType === 'doc_instructions' && r.at >= since);
      assert.deepEqual(Object.entries(JSON.parse(sent.rawBody)), [
        ['userToken', TOKEN], ['userEmail', 'dana@firm.example'], ['agentType', 'doc_instructions'], ['inputType', 'Text_Entered'],
        ['customQuery', ''], ['responseLang', 'en-US'], ['inputContent', typed],
      ]);
      await waitFor(() => page(app, `return document.querySelector('.documents-page textarea').value === ${JSON.stringify(improved)}`), {
        what: `the improved instructions for "${typed}"`,
      });
      await waitFor(async () => (await toasts(app)).includes(toast), { what: `the toast "${toast}"` });
      assert.equal((await toasts(app)).includes('Improving instructions...'), false, 'the loading toast replaced');
      assert.deepEqual(await page(app, `return { overlay: !!document.querySelector('.document-loading-overlay'), step: !!document.querySelector('.active-step-1') }`),
        { overlay: false, step: true }, 'the step kept');
    }
    assert.equal(service.requests({ path: '/webhook/v2' }).filter((r) => r.parts).length, 0, 'nothing submitted');
  } finally {
    await app.stop();
    await service.stop();
  }
});

test('a dropped document, and a service that never answers ending the improvement and the submission in their failure messages', async () => {
  const service = await startService();
  const app = await startStudio(service, { env: { TERVOX_TEST_AI_TIMEOUT_MS: '1500' } });
  try {
    service.script('/webhook/v2', { hang: true }, { agentType: 'doc_instructions' });
    service.script('/webhook/v2', { hang: true }, { agentType: 'doc_architect' });
    await openWizard(app, 'documents/workspace');
    // A drop: a PDF alone changes nothing; of a PDF and a Word document the document is taken.
    await dropFiles(app, [['brief.pdf', 'application/pdf']]);
    await sleep(500); // nothing is to come: allow the time a taken drop would take to show
    assert.equal(await fileInfo(app), null);
    assert.deepEqual((await toasts(app)).filter((t) => /DOCX|uploaded/.test(t)), [], 'no toast for the PDF');
    await dropFiles(app, [['brief.pdf', 'application/pdf'], ['dropped.docx', WORD_TYPE]]);
    await waitFor(() => fileInfo(app), { what: 'the dropped document' });
    assert.match(await fileInfo(app), /dropped\.docx/);
    await clickIn(app, '.document-next-button');
    await waitFor(() => page(app, `return !!document.querySelector('.documents-page textarea')`), { what: 'the instructions step' });
    await typeInstructions(app, 'Tighten the indemnity');

    const overlay = () => page(app, `return !!document.querySelector('.document-loading-overlay')`);
    await clickIn(app, '.document-improve-button');
    await waitFor(overlay, { what: 'the overlay while improving' });
    const toast = await waitFor(async () => (await toasts(app)).find((t) => t.startsWith('Error: ')), { what: 'the improvement failure toast' });
    assert.match(toast, /timed out/);
    assert.equal(await overlay(), false);
    assert.equal(await page(app, `return document.querySelector('.documents-page textarea').value`), 'Tighten the indemnity');

    await clickIn(app, '.document-submit-button');
    const panel = await waitFor(() => page(app, `return document.querySelector('.result-notification')?.textContent ?? null`), {
      what: 'the failure panel',
    });
    assert.match(panel, /Error: request timed out/);
    assert.equal(await overlay(), false);
    assert.equal(await fileInfo(app), null, 'the instructions step stays current');
    assert.equal(await page(app, `return document.querySelector('.documents-page textarea').value`), 'Tighten the indemnity');
  } finally {
    await app.stop();
    await service.stop();
  }
});

const UNREADABLE = 'לא ניתן לקרוא את הקובץ';
const UPLOADED = 'הקובץ הועלה בהצלחה';

for (const view of ['documents/workspace', 'documents/compare']) {
  test(`in ${view} a path that names no file is refused in Hebrew and never called uploaded`, async () => {
    const files = makeFiles();
    const service = await startService();
    const app = await startStudio(service, { language: 'he-IL' });
    try {
      await openWizard(app, view);
      await chooseInDialog(app, join(files.original, '..', 'no-such-contract.docx'));
      await waitFor(async () => (await toasts(app)).includes(UNREADABLE), { what: 'the read error' });
      assert.equal((await toasts(app)).includes(UPLOADED), false, 'no success toast');
      assert.equal(await fileInfo(app), null, 'nothing chosen');
      assert.equal(await page(app, `return document.querySelector('.document-next-button').disabled`), true);
    } finally {
      await app.stop();
      await service.stop();
    }
  });
}

test('a document gone from the disk by Submit is chosen again, and the engine\'s text never shows', async () => {
  const files = makeFiles();
  const service = await startService();
  const app = await startStudio(service, { language: 'he-IL' });
  try {
    service.script('/webhook/v2', { body: { message: 'Accepted' } }, { agentType: 'doc_architect' });
    await openWizard(app, 'documents/workspace');
    await chooseInDialog(app, files.original);
    await waitFor(() => fileInfo(app), { what: 'the chosen document' });
    await clickIn(app, '.document-next-button');
    await waitFor(() => page(app, `return !!document.querySelector('.documents-page textarea')`), { what: 'the instructions step' });
    await typeInstructions(app, 'Add an arbitration clause');
    rmSync(files.original);
    await clickIn(app, '.document-submit-button');
    await waitFor(async () => (await toasts(app)).includes(UNREADABLE), { what: 'the read error' });
    await waitFor(() => page(app, `return !!document.querySelector('.active-step-0') && !document.querySelector('.document-loading-overlay')`), {
      what: 'the upload step again',
    });
    assert.equal(await fileInfo(app), null);
    assert.doesNotMatch(await page(app, 'return document.body.innerText'), /can not be found/);
    assert.equal(service.requests().some((r) => r.path === '/webhook/v2' && r.parts), false, 'nothing sent');
  } finally {
    await app.stop();
    await service.stop();
  }
});

// As root, read rights are not checked: the program runs without the two
// rights that pass over them, so a file of mode 000 cannot be read by it.
const WITHOUT_READ_OVERRIDE = process.getuid?.() === 0 ? ['setpriv', '--bounding-set', '-dac_override,-dac_read_search'] : [];

test('a document the user may not read is refused in Hebrew and never called uploaded', async () => {
  const files = makeFiles();
  chmodSync(files.original, 0o000);
  const [reader, ...readerArgs] = [...WITHOUT_READ_OVERRIDE, 'cat', files.original];
  assert.throws(() => execFileSync(reader, readerArgs, { stdio: 'ignore' }), 'the file is unreadable to a program run so');
  const service = await startService();
  const app = await startStudio(service, { language: 'he-IL', wrap: WITHOUT_READ_OVERRIDE });
  try {
    await openWizard(app, 'documents/workspace');
    await chooseInDialog(app, files.original);
    await waitFor(async () => (await toasts(app)).includes(UNREADABLE), { what: 'the read error' });
    assert.equal((await toasts(app)).includes(UPLOADED), false, 'no success toast');
    assert.equal(await fileInfo(app), null, 'nothing chosen');
    assert.equal(await page(app, `return document.querySelector('.document-next-button').disabled`), true);
    // A readable one is still taken after it.
    await chooseInDialog(app, files.revised);
    await waitFor(async () => /contract-v2\.docx/.test((await fileInfo(app)) ?? ''), { what: 'the readable document chosen' });
  } finally {
    await app.stop();
    await service.stop();
  }
});
