import { beforeEach, describe, expect, it, vi } from 'vitest';

const native = vi.hoisted(() => ({
  clip: {} as {
    files?: string[] | null;
    image?: { width: number; height: number; image: string } | null;
    html?: string | null;
    rtf?: string | null;
    text?: string;
  },
  sizes: {} as Record<string, number>,
  existing: new Set<string>(),
  ocr: vi.fn(async (_path: string): Promise<string> => ''),
  calls: [] as string[],
  seqs: [] as unknown[],
  gone: false,
}));

vi.mock('../platform/clipboard', () => {
  const has = (k: keyof typeof native.clip) => async (seq?: number) => {
    native.calls.push(`has_${k}`);
    native.seqs.push(seq);
    return native.clip[k] !== undefined;
  };
  const read = (k: keyof typeof native.clip) => async (...args: unknown[]) => {
    native.calls.push(`read_${k}`);
    native.seqs.push(k === 'image' ? args[1] : args[0]);
    if (native.clip[k] === undefined) throw 'Get text error, code = 0';
    // Offered but unreadable.
    if (native.clip[k] === null) throw `Get ${k} error`;
    return native.clip[k];
  };
  // As native code answers a held change: its kinds and the forms the history records.
  const start = (text: string, units: number) =>
    text.length <= units ? text : { start: text.slice(0, units), whole: { length: text.length, digest: `of ${text.slice(-8)}` } };
  const readChange = async (seq: number, units: number, plain: boolean) => {
    native.calls.push('read_change');
    native.seqs.push(seq);
    if (native.gone) throw `clipboard change ${seq} is no longer held`;
    const c = native.clip;
    const kinds = { files: c.files !== undefined, image: c.image !== undefined, html: c.html !== undefined, rtf: c.rtf !== undefined, text: c.text !== undefined };
    const answer: Record<string, unknown> = { kinds };
    const failed: Record<string, string> = {};
    const put = (form: 'files' | 'html' | 'rtf', value: unknown) => {
      if (value === null) failed[form] = `Get ${form} error`;
      else answer[form] = value;
    };
    if (kinds.files) put('files', c.files);
    else if (c.text !== undefined) {
      answer.text = start(c.text, units);
      if (!plain && kinds.html) put('html', c.html);
      else if (!plain && kinds.rtf) put('rtf', c.rtf);
    }
    return Object.keys(failed).length > 0 ? { ...answer, failed } : answer;
  };
  return {
    readChange,
    hasFiles: has('files'),
    hasImage: has('image'),
    hasHtml: has('html'),
    hasRtf: has('rtf'),
    hasText: has('text'),
    readFilesCommand: read('files'),
    readImageCommand: read('image'),
    readHtmlCommand: read('html'),
    readRtfCommand: read('rtf'),
    readTextCommand: read('text'),
    // As native code answers: a text longer than `units` by its start, the whole held.
  };
});
vi.mock('../platform/fsInfo', () => ({
  metadata: async (path: string) => {
    const full = path.split('/').pop()!;
    const dot = full.lastIndexOf('.');
    if (!(path in native.sizes)) throw `no such path ${path}`;
    return { size: native.sizes[path], fullName: full, name: dot > 0 ? full.slice(0, dot) : full };
  },
  fullName: async (path: string) => path.split('/').pop(),
}));
vi.mock('../platform/ocr', () => ({ systemOcr: native.ocr }));
vi.mock('../platform/fs', () => ({ exists: async (p: string) => native.existing.has(p) }));
vi.mock('../platform/app', () => ({ getName: async () => 'App' }));
vi.mock('../platform/path', () => ({ appDataDir: async () => '/data' }));

import { clipboardStore } from './clipboardStore';
import { globalStore } from '../shell/stores/stores';
import { LONG_TEXT_START, ocrSearchText, pickKind, readClipboard, recognizeImage } from './read';

beforeEach(() => {
  native.clip = {};
  native.sizes = {};
  native.existing.clear();
  native.calls.length = 0;
  native.seqs.length = 0;
  native.gone = false;
  native.ocr.mockReset().mockResolvedValue('');
  globalStore.env.saveDataDir = '/data';
  clipboardStore.content.copyPlain = false;
  clipboardStore.content.ocr = true;
});

describe('which kind is recorded', () => {
  const p = (s: string) => ({ files: s.includes('F'), image: s.includes('I'), html: s.includes('H'), rtf: s.includes('R'), text: s.includes('T') });
  it.each([
    ['FIHRT', false, 'files'],
    ['I', false, 'image'],
    ['IT', false, 'text'],
    ['IHT', false, 'html'],
    ['IRT', false, 'rtf'],
    ['HRT', false, 'html'],
    ['RT', false, 'rtf'],
    ['HRT', true, 'text'],
    ['I', true, 'image'],
  ])('%s with copy-as-plain %s gives %s', (present, copyPlain, kind) => {
    expect(pickKind(p(present), copyPlain)).toBe(kind);
  });
});

describe('readClipboard', () => {
  const held = (start: string) => start + 'x'.repeat(LONG_TEXT_START);
  it.each([
    ['text', { text: 'x' }, false, ['read_change'], 'text'],
    ['HTML', { html: '<b>x</b>', text: 'x' }, false, ['read_change'], 'html'],
    ['RTF', { rtf: '{\\rtf1 x}', text: 'x' }, false, ['read_change'], 'rtf'],
    ['HTML and RTF', { html: '<b>x</b>', rtf: '{\\rtf1 x}', text: 'x' }, false, ['read_change'], 'html'],
    ['HTML copied as plain text', { html: '<b>x</b>', text: 'x' }, true, ['read_change'], 'text'],
    ['files', { files: ['/f'], text: '/f' }, false, ['read_change'], 'files'],
    ['an image', { image: { width: 1, height: 1, image: '/data/images/1.png' } }, false, ['read_change', 'read_image'], 'image'],
    // Rich text's search is its text whole, which the answer gave by its start.
    ['HTML with a long text', { html: '<b>x</b>', text: held('many words ') }, false, ['read_change', 'read_text'], 'html'],
  ])('reads an announced change of %s in one call, by its number', async (_kind, clip, copyPlain, calls, type) => {
    native.clip = clip;
    native.sizes = { '/f': 1, '/data/images/1.png': 1 };
    clipboardStore.content.copyPlain = copyPlain;
    expect((await readClipboard(7)).type).toBe(type);
    expect(native.calls).toEqual(calls);
    expect(new Set(native.seqs)).toEqual(new Set([7]));
  });

  it.each([
    ['HTML native code cannot read', { html: null, text: 'plain words' }],
    ['RTF native code cannot read', { rtf: null, text: 'plain words' }],
    ['a file list naming no local file', { files: null, text: 'plain words' }],
  ])('keeps the plain text of an announced change of %s', async (_name, clip) => {
    native.clip = clip as typeof native.clip;
    expect(await readClipboard(7)).toEqual({ type: 'text', group: 'text', value: 'plain words', search: 'plain words', count: 11, subtype: undefined });
  });

  it.each([
    ['a change no longer held', { text: 'x' }, true, 'clipboard change 7 is no longer held'],
    ['a change that holds nothing the history records', {}, false, 'Get text error, code = 0'],
    ['an unreadable file list without text', { files: null }, false, 'Get files error'],
  ])('fails to read %s', async (_name, clip, gone, error) => {
    native.clip = clip as typeof native.clip;
    native.gone = gone;
    await expect(readClipboard(7)).rejects.toBe(error);
  });

  it('asks all five probes in order before reading', async () => {
    native.clip = { text: 'hi' };
    await readClipboard();
    expect(native.calls).toEqual(['has_files', 'has_image', 'has_html', 'has_rtf', 'has_text', 'read_text']);
  });

  it.each([
    ['a word', 'plain words', undefined],
    ['a link', 'https://example.com/a', 'url'],
    ['a path', '/home/u/report.pdf', 'path'],
    ['the empty text', '', undefined],
  ])('reads %s that came with its change without a probe or read', async (_what, text, subtype) => {
    native.existing.add('/home/u/report.pdf');
    // The snapshot holds something else: the announcement is what counts.
    native.clip = { html: '<b>other</b>', text: 'other' };
    clipboardStore.content.copyPlain = true;
    const e = await readClipboard(7, { seq: 7, text });
    expect(e).toEqual({ type: 'text', group: 'text', value: text, search: text, count: text.length, subtype });
    expect(native.calls).toEqual([]);
  });

  it.each([
    ['https://example.com/a', 'url'],
    ['someone@example.com', 'email'],
    ['/home/u/report.pdf', 'path'],
    ['C:\\Users\\u\\report.pdf', 'path'],
    // A relative name is never a path, even when such a file exists.
    ['report.pdf', undefined],
    ['just words', undefined],
  ])('gives the text %s the subtype %s', async (text, subtype) => {
    for (const p of ['/home/u/report.pdf', 'C:\\Users\\u\\report.pdf', 'report.pdf']) native.existing.add(p);
    native.clip = { text };
    const e = await readClipboard();
    expect(e).toEqual({ type: 'text', group: 'text', value: text, search: text, count: text.length, subtype });
    expect('subtype' in e).toBe(true);
  });

  const long = (start: string) => start + 'x'.repeat(LONG_TEXT_START);
  it.each([
    ['words', long('many words '), 'start', undefined],
    ['a link with no blank', long('https://example.com/?q='), 'whole', 'url'],
    ['an address with no blank', long('someone@') + '.com', 'whole', 'email'],
  ])('reads a long text of %s by its start when the start tells its subtype', async (_what, text, read, subtype) => {
    native.clip = { text };
    const e = await readClipboard(7);
    expect(native.calls.filter((c) => c === 'read_text')).toHaveLength(read === 'start' ? 0 : 1);
    if (read === 'start') {
      expect(e).toEqual({ type: 'text', group: 'text', value: text.slice(0, LONG_TEXT_START), search: text.slice(0, LONG_TEXT_START), count: text.length, whole: { length: text.length, digest: `of ${text.slice(-8)}` } });
    } else {
      expect(e).toEqual({ type: 'text', group: 'text', value: text, search: text, count: text.length, subtype });
    }
    // The whole text alone tells: the start's answer is the one it gives.
    native.calls.length = 0;
    expect((await readClipboard()).subtype).toBe(subtype);
  });

  it('gives rich text its long plain text whole as search', async () => {
    const text = long('many words ');
    native.clip = { html: '<b>x</b>', text };
    expect(await readClipboard(7)).toEqual({ type: 'html', group: 'text', value: '<b>x</b>', search: text, count: text.length });
  });

  it('counts UTF-16 units: one emoji is 2', async () => {
    native.clip = { text: '😀' };
    expect((await readClipboard()).count).toBe(2);
  });

  it('records HTML with its plain text as search, and no subtype', async () => {
    native.clip = { html: '<b>x</b>', text: 'https://example.com' };
    expect(await readClipboard()).toEqual({ type: 'html', group: 'text', value: '<b>x</b>', search: 'https://example.com', count: 19 });
  });

  it('records HTML as plain text with a subtype when copy-as-plain is on', async () => {
    clipboardStore.content.copyPlain = true;
    native.clip = { html: '<a>x</a>', rtf: '{\\rtf1 x}', text: 'https://example.com' };
    expect(await readClipboard()).toMatchObject({ type: 'text', value: 'https://example.com', subtype: 'url' });
  });

  it('fails when rich text comes without plain text', async () => {
    native.clip = { rtf: '{\\rtf1 x}' };
    await expect(readClipboard()).rejects.toBe('Get text error, code = 0');
  });

  it('keeps copied paths exactly as native code decoded them and sums their sizes', async () => {
    const paths = ['/home/u/report.final.pdf', '/home/u/שלום%3F.txt', '/tmp/100% done.txt', '/tmp/a%41.txt'];
    native.clip = { files: paths };
    native.sizes = Object.fromEntries(paths.map((p, i) => [p, 10 ** i]));
    expect(await readClipboard()).toEqual({
      type: 'files',
      group: 'files',
      value: JSON.stringify(paths),
      search: 'report.final שלום%3F 100% done a%41',
      count: 1111,
    });
  });

  it.each([
    ['HTML in a charset native code cannot read', 'html'],
    ['RTF that cannot be read', 'rtf'],
    ['a file list naming no local file', 'files'],
  ] as const)('keeps the plain text of %s', async (_name, kind) => {
    native.clip = { text: 'plain words', [kind]: null };
    expect(await readClipboard()).toEqual({ type: 'text', group: 'text', value: 'plain words', search: 'plain words', count: 11, subtype: undefined });
  });

  it('fails when unreadable content comes without plain text', async () => {
    native.clip = { html: null as never };
    await expect(readClipboard()).rejects.toBe('Get html error');
  });
});

describe('images', () => {
  const saved = '/data/images/42.png';
  beforeEach(() => {
    native.clip = { image: { width: 800, height: 600, image: saved } };
    native.sizes = { [saved]: 3000 };
  });

  it('keeps the file name, size and dimensions at once, without waiting for recognition', async () => {
    native.ocr.mockResolvedValue('{"content":"hello","qr":[]}');
    expect(await readClipboard()).toEqual({ type: 'image', group: 'image', value: '42.png', search: '', count: 3000, width: 800, height: 600 });
    expect(native.calls).toContain('read_image');
    expect(native.ocr).not.toHaveBeenCalled();
  });

  it.each([
    ['the recognised text', async () => native.ocr.mockResolvedValue('{"content":"hello","qr":[]}'), 'hello'],
    ['the first QR code text', async () => native.ocr.mockResolvedValue('{"content":"words","qr":[{"content":"https://qr.example"},{"content":"2"}]}'), 'https://qr.example'],
    ['nothing when the answer is not JSON', async () => native.ocr.mockResolvedValue(''), ''],
    ['nothing when the OCR program cannot start', async () => native.ocr.mockRejectedValue('failed to spawn ocr'), ''],
  ])('recognition gives %s', async (_name, answer, search) => {
    await answer();
    expect(await recognizeImage(saved)).toBe(search);
    expect(native.ocr).toHaveBeenCalledWith(saved);
  });

  it('never runs the OCR program with recognition off', async () => {
    clipboardStore.content.ocr = false;
    expect(await recognizeImage(saved)).toBe('');
    expect(native.ocr).not.toHaveBeenCalled();
  });

  it('records an image offered with text as the text', async () => {
    native.clip.text = 'caption';
    expect((await readClipboard()).type).toBe('text');
  });
});

describe('ocrSearchText', () => {
  it.each([
    ['{"content":"a b","qr":null}', 'a b'],
    ['{"content":"a"}', 'a'],
    ['{"qr":[{}]}', ''],
    ['not json', null],
    ['null', null],
  ])('%s gives %j', (answer, text) => {
    expect(ocrSearchText(answer)).toBe(text);
  });
});
