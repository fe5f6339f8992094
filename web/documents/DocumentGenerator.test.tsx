// @vitest-environment jsdom
import '../shell/testing/dom';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AIResult } from '../ai';

vi.mock('../platform/core', async (orig) => ({ ...(await orig<object>()), ...(await import('../shell/testing/serviceFakes')).core }));
vi.mock('../platform/settings', async () => (await import('../shell/testing/serviceFakes')).settings);
const ai = vi.hoisted(() => ({ sendDocumentRequest: vi.fn(), sendImproveInstructionsRequest: vi.fn() }));
vi.mock('../ai', () => ai);

import { authStore } from '../account';
import { changeLanguage, initTranslations } from '../shell/language/i18n';
import { globalStore } from '../shell/stores/stores';
import { DirectionContext, type Direction } from '../shell/theme/direction';
import { resetStores } from '../shell/testing/mocks';
import { DocumentGenerator } from './DocumentGenerator';
import { WORD_DOCUMENT_TYPE } from './wizard';


let root: Root;
let host: HTMLElement;

const $ = (sel: string) => host.querySelector<HTMLElement>(sel);
const $$ = (sel: string) => [...host.querySelectorAll<HTMLElement>(sel)];
const settle = () => act(async () => void (await new Promise((r) => setTimeout(r, 20))));
const ok = (result = 'ok', metadata: Record<string, unknown> = {}): AIResult => ({ success: true, data: { result, metadata } });
const failed = (result: string): AIResult => ({ success: false, data: { result, metadata: {} } });
const docx = (name = 'contract.docx', size = 2048) => new File([new Uint8Array(size)], name, { type: WORD_DOCUMENT_TYPE });
const toasts = () => [...document.querySelectorAll('.ant-message-notice')].map((n) => n.textContent);
const steps = () => $$('.ant-steps-item').map((s) => /ant-steps-item-(finish|process|wait)/.exec(s.className)?.[1]);
const fieldErrors = () => $$('.ant-form-item-has-error .ant-form-item-explain-error').map((e) => e.textContent);

async function mount(initialTab?: string, direction: Direction = 'ltr') {
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  await act(async () =>
    root.render(
      <DirectionContext.Provider value={{ direction }}>
        <DocumentGenerator initialTab={initialTab} />
      </DirectionContext.Provider>,
    ),
  );
}

async function click(el: Element | null | undefined) {
  expect(el).toBeTruthy();
  await act(async () => void el!.dispatchEvent(new MouseEvent('click', { bubbles: true })));
  await settle();
}

const button = (cls: string) => $(`.${cls}`)?.closest('button') ?? $(`button.${cls}`);

async function choose(file: File, input = $('input[type=file]') as HTMLInputElement) {
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  await act(async () => void input.dispatchEvent(new Event('change', { bubbles: true })));
  await settle();
}

async function drop(files: File[]) {
  const area = $('.ant-upload-drag')!;
  const e = new Event('drop', { bubbles: true, cancelable: true });
  Object.defineProperty(e, 'dataTransfer', { value: { files, items: [] } });
  await act(async () => void area.dispatchEvent(e));
  await settle();
}

async function type(value: string) {
  const area = $('textarea') as HTMLTextAreaElement;
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(area, value);
    area.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

/** Upload a document, go to Instructions and type there. */
async function fillIn(text = 'Add a clause') {
  await choose(docx());
  await click(button('document-next-button'));
  await type(text);
}

beforeAll(() => initTranslations());

beforeEach(async () => {
  resetStores();
  authStore.userInfo = { id: 1, username: 'dana', email: 'dana@firm.example', displayName: 'Dana' } as never;
  ai.sendDocumentRequest.mockReset().mockResolvedValue(ok());
  ai.sendImproveInstructionsRequest.mockReset().mockResolvedValue(ok(''));
  await changeLanguage('en-US');
  for (const level of ['log', 'debug', 'info', 'warn', 'error'] as const) vi.spyOn(console, level).mockImplementation(() => {});
});

afterEach(async () => {
  await act(async () => root.unmount());
  host.remove();
  document.querySelectorAll('.ant-message, .ant-modal-root').forEach((n) => n.parentElement?.remove());
  vi.restoreAllMocks();
});

describe('the generator', { timeout: 30000 }, () => {
  it('takes only Word documents by their reported type', async () => {
    await mount();
    await choose(new File(['%PDF'], 'brief.pdf', { type: 'application/pdf' }));
    expect(toasts()).toEqual(['Only DOCX files are supported']);
    expect((button('document-next-button') as HTMLButtonElement).disabled).toBe(true);
    await choose(new File(['x'], 'named.docx', { type: '' }));
    expect(toasts()).toContain('Only DOCX files are supported');
    expect($('.document-file-info')).toBeNull();
    await choose(docx('REPORT.DOCX', 1_048_576));
    expect(toasts()).toContain('File uploaded successfully');
    expect($('.document-file-info')!.textContent).toBe('REPORT.DOCX1.00 MB');
    expect((button('document-next-button') as HTMLButtonElement).disabled).toBe(false);
    // The area's own remove control empties the selection without a toast.
    const shown = toasts().length;
    await click($('.ant-upload-list-item .ant-upload-list-item-action'));
    expect($('.document-file-info')).toBeNull();
    expect((button('document-next-button') as HTMLButtonElement).disabled).toBe(true);
    expect(toasts().length).toBeLessThanOrEqual(shown);
  });

  it('shows a Hebrew file name with Latin and brackets as one isolated name, as the upload list does', async () => {
    await mount();
    const name = 'חוזה שכירות - Acme (v1).docx';
    await choose(docx(name));
    const shown = $('.document-file-info .file-name')!;
    expect([shown.tagName, shown.dir, shown.textContent, shown.querySelectorAll('bdi').length]).toEqual(['BDI', 'auto', name, 0]);
  });

  it('refuses a file that cannot be read, when chosen and when it is gone by Submit, without the engine\'s text', async () => {
    const unreadable = (file: File) =>
      Object.assign(file, {
        stream: () => {
          throw new DOMException('The object can not be found here.', 'NotFoundError');
        },
      });
    await changeLanguage('he-IL');
    await mount();
    await choose(unreadable(docx('missing.docx', 0)));
    expect(toasts()).toEqual(['לא ניתן לקרוא את הקובץ']);
    expect($('.document-file-info')).toBeNull();
    expect((button('document-next-button') as HTMLButtonElement).disabled).toBe(true);

    const file = docx('moved-later.docx');
    await choose(file);
    await click(button('document-next-button'));
    await type('Add a clause');
    await settle();
    unreadable(file);
    await click(button('document-submit-button'));
    expect(ai.sendDocumentRequest).not.toHaveBeenCalled();
    expect(toasts().filter((t) => t === 'לא ניתן לקרוא את הקובץ')).toHaveLength(2);
    expect(document.body.textContent).not.toContain('can not be found');
    expect($('.active-step-0')).not.toBeNull();
    expect($('.document-file-info')).toBeNull();
    expect($('.document-loading-overlay')).toBeNull();
  });

  it('reads a drop itself: the first .docx file, and nothing from a drop without one', async () => {
    await mount();
    await drop([new File(['%PDF'], 'brief.pdf', { type: 'application/pdf' })]);
    expect(toasts()).toEqual([]);
    expect($('.document-file-info')).toBeNull();
    await drop([new File(['%PDF'], 'brief.pdf', { type: 'application/pdf' }), docx('first.docx'), docx('second.docx')]);
    expect($('.document-file-info')!.textContent).toContain('first.docx');
    expect($('.ant-upload-drag-hover')).toBeNull();
  });

  it('submits the file, the instructions as typed and the e-mail, then OK empties the page', async () => {
    await mount();
    await fillIn('   ');
    expect(steps()).toEqual(['finish', 'finish']);
    await click(button('document-submit-button'));
    const [file, instructions, email, ...rest] = ai.sendDocumentRequest.mock.calls[0];
    expect([(file as File).name, instructions, email, rest]).toEqual(['contract.docx', '   ', 'dana@firm.example', []]);
    expect(document.querySelector('.document-completion-modal')).not.toBeNull();
    expect($('.result-notification')).toBeNull();
    expect($('textarea')).not.toBeNull();
    await click(document.querySelector('.document-completion-ok'));
    expect(steps()).toEqual(['process', 'wait']);
    expect($('.document-file-info')).toBeNull();
    expect($('.active-step-0')).not.toBeNull();
    expect(fieldErrors()).toEqual([]);
  });

  it('shows a failure in the panel, keeps the input, and clears the panel on the next Submit', async () => {
    await mount();
    await fillIn();
    ai.sendDocumentRequest.mockResolvedValueOnce(failed('Error: API request failed with status 500'));
    await click(button('document-submit-button'));
    expect($('.result-notification')!.textContent).toContain('Error: API request failed with status 500');
    await click(button('document-dismiss'));
    expect($('.result-notification')).toBeNull();
    expect(($('textarea') as HTMLTextAreaElement).value).toBe('Add a clause');
    ai.sendDocumentRequest.mockResolvedValueOnce(failed(''));
    await click(button('document-submit-button'));
    expect($('.result-notification')!.textContent).toContain('There was an error processing your document. Please try again.');
    ai.sendDocumentRequest.mockReturnValueOnce(new Promise(() => {}));
    await click(button('document-submit-button'));
    expect($('.result-notification')).toBeNull();
    expect($('.document-loading-overlay')!.textContent).toBe('Processing your request...');
    // A busy Submit takes no second press.
    await click(button('document-submit-button'));
    expect(ai.sendDocumentRequest).toHaveBeenCalledTimes(3);
  });

  it('after Change file and Change instructions, Submit returns to Upload and sends nothing', async () => {
    await mount();
    await fillIn();
    await click($('[data-step="0"] .document-change-button'));
    expect($('.active-step-0')).not.toBeNull();
    expect(toasts()).toContain('File upload reset. Please select a new file.');
    await click($('[data-step="1"] .document-change-button'));
    expect($('.editing-step-1.active-step-1')).not.toBeNull();
    expect(steps()).toEqual(['wait', 'finish']);
    await click(button('document-submit-button'));
    expect(ai.sendDocumentRequest).not.toHaveBeenCalled();
    expect(toasts()).toContain('Please upload a file first');
    expect($('.active-step-0')).not.toBeNull();
    expect(fieldErrors()).toEqual(['Please upload a file first']);
    await choose(docx());
    expect(fieldErrors()).toEqual([]);
  });

  it('shows 100 characters of the instructions in the collapsed card', async () => {
    await mount();
    await fillIn('b'.repeat(101));
    await click(button('document-back-button'));
    expect($('.document-step-summary-text')!.textContent).toBe(`${'b'.repeat(100)}...`);
  });

  it.each([
    ['an extracted text', ok('[API RESPONSE] Improved: "first\nsecond"'), 'first\nsecond', 'Successfully extracted instructions from API response'],
    ['a whole reply', ok('"Better\\nwording"'), 'Better\nwording', 'Instructions improved successfully'],
    ['the content of the original answer', ok('', { originalResponse: [{ responseContent: 'From the list' }] }), 'From the list', 'Instructions improved successfully'],
    ['an answer without content', ok(''), 'Use this', 'Instructions improved successfully'],
    ['a failure', failed('Error: API request failed with status 502'), 'Use this', 'Error: API request failed with status 502'],
  ])('Improve with %s', async (_, result, instructions, toast) => {
    await mount();
    await fillIn('Use this');
    let answer!: (r: AIResult) => void;
    ai.sendImproveInstructionsRequest.mockReturnValueOnce(new Promise((r) => (answer = r)));
    await click(button('document-improve-button'));
    expect(toasts()).toContain('Improving instructions...');
    expect($('.document-loading-overlay')).not.toBeNull();
    expect(ai.sendImproveInstructionsRequest).toHaveBeenCalledWith('Use this', 'dana@firm.example', 'contract.docx');
    await act(async () => answer(result));
    await settle();
    expect(($('textarea') as HTMLTextAreaElement).value).toBe(instructions);
    expect(toasts()).toContain(toast);
    expect(toasts()).not.toContain('Improving instructions...');
    expect($('.document-loading-overlay')).toBeNull();
  });

  it('Use example replaces the instructions, and Improve is off for an empty text', async () => {
    await mount();
    await choose(docx());
    await click(button('document-next-button'));
    expect((button('document-improve-button') as HTMLButtonElement).disabled).toBe(true);
    await type('old');
    await click(button('document-example-button'));
    expect(($('textarea') as HTMLTextAreaElement).value).toMatch(/^Please review this contract/);
    expect(toasts()).toContain('Example text inserted');
  });

  it('the completion dialog stays on Escape and on a click on its mask', async () => {
    await mount();
    await fillIn();
    await click(button('document-submit-button'));
    await act(async () => {
      document.querySelector('.ant-modal-wrap')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', keyCode: 27, bubbles: true }));
    });
    await click(document.querySelector('.ant-modal-wrap'));
    await click(document.querySelector('.ant-modal-mask'));
    expect(document.querySelector('.ant-modal-close')).toBeNull();
    expect((document.querySelector('.document-completion-modal') as HTMLElement | null)?.closest('.ant-modal-wrap')?.getAttribute('style') ?? '').not.toContain('display: none');
    expect($('.document-file-info, .document-step-summary')).not.toBeNull();
  });

  it.each([
    [undefined, 'Document Generator', 'generator'],
    ['workspace', 'Document Generator', 'generator'],
    ['compare', 'Document Comparison', 'compare'],
  ])('initialTab %j shows %s', async (tab, title, wizard) => {
    await mount(tab);
    expect($('.page-header h2')!.textContent).toBe(title);
    expect($(`[data-wizard="${wizard}"]`)).not.toBeNull();
  });
});

describe('the comparison', { timeout: 30000 }, () => {
  async function fillAll() {
    await choose(docx('original.docx', 5000));
    expect($('.document-file-info')!.textContent).toContain('0.00 MB');
    await click(button('document-next-button'));
    await choose(docx('new.docx'));
    await click(button('document-next-button'));
    await type('Focus on liability');
  }

  it('sends the original as the first file and the new version as the second', async () => {
    await mount('compare');
    await fillAll();
    await click(button('document-submit-button'));
    const [file, instructions, email, agent, file2] = ai.sendDocumentRequest.mock.calls[0];
    expect([(file as File).name, instructions, email, agent, (file2 as File).name]).toEqual([
      'original.docx',
      'Focus on liability',
      'dana@firm.example',
      'doc_compare',
      'new.docx',
    ]);
    expect(document.querySelector('.document-completion-modal')!.textContent).toContain('Document Comparison Started');
    await click(document.querySelector('.document-completion-ok'));
    expect(steps()).toEqual(['process', 'wait', 'wait']);
  });

  it('with the original changed, Submit returns to it and only its card is marked', async () => {
    await mount('compare');
    await fillAll();
    await click(button('document-back-button'));
    await click($('[data-step="0"] .document-change-button'));
    expect($('.active-step-0')).not.toBeNull();
    await click($('[data-step="2"] .document-change-button'));
    expect(($('textarea') as HTMLTextAreaElement).value).toBe('Focus on liability');
    await click(button('document-submit-button'));
    expect(ai.sendDocumentRequest).not.toHaveBeenCalled();
    expect(toasts()).toContain('Please upload the original document');
    expect($('.active-step-0')).not.toBeNull();
    expect(fieldErrors()).toEqual(['Please upload the original document']);
    expect($('.editing-step-2')).not.toBeNull();
  });

  it('shows a failure with the general text when the service gives none', async () => {
    await mount('compare');
    await fillAll();
    ai.sendDocumentRequest.mockResolvedValueOnce(failed(''));
    await click(button('document-submit-button'));
    expect($('.result-notification')!.textContent).toContain('There was an error processing your document. Please try again.');
  });

  it.each([
    ['he-IL', 'anticon-left'],
    ['en-US', 'anticon-send'],
  ] as const)('Next in %s shows %s', async (language, icon) => {
    await changeLanguage(language);
    globalStore.appearance.language = language;
    await mount('compare');
    expect(button('document-next-button')!.querySelector(`.${icon}`)).not.toBeNull();
  });
});

describe('the instructions step', () => {
  // Back points to the line's start, Submit onward to its end, in either direction.
  it.each([
    ['generator', 'ltr', 'anticon-arrow-left', 'anticon-right-circle'],
    ['generator', 'rtl', 'anticon-arrow-right', 'anticon-left-circle'],
    ['compare', 'ltr', 'anticon-left', 'anticon-send'],
    ['compare', 'rtl', 'anticon-right', 'anticon-send'],
  ] as const)('of the %s laid out %s shows Back with %s and Submit with %s', async (wizard, direction, back, submit) => {
    await mount(wizard === 'compare' ? 'compare' : undefined, direction);
    const files = wizard === 'compare' ? 2 : 1;
    for (let i = 0; i < files; i++) {
      await choose(docx());
      await click(button('document-next-button'));
    }
    expect(button('document-back-button')!.querySelector(`.${back}`)).not.toBeNull();
    expect(button('document-submit-button')!.querySelector(`.${submit}`)).not.toBeNull();
  });
});
