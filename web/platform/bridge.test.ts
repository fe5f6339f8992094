// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import source from './bridge.js?raw';
import worldSource from './bridgeWorld.js?raw';

// The bridge as the shell runs it: its page half and its half in the bridge's
// own script world, each in a small fake of its window, over one document.

type Answer = { ok: true; value: unknown; held?: number } | { ok: false; error: string };
type Ipc = {
  invoke(cmd: unknown, args?: unknown): Promise<unknown>;
  heldText(source: string, key: number, about: { length: number; digest: string }): unknown;
  os: unknown;
  window: { label: string; transparent: boolean };
  values: Record<string, unknown>;
};

const GONE = 'held text gone';
const MIN = 300;
const EVENTS = {
  helloEvent: 'hello',
  portEvent: 'port',
  takenEvent: 'taken',
  callEvent: 'call',
  answerEvent: 'answer',
};

function loadPage(doc: Document, maxText: number) {
  const win: Record<string, unknown> = {};
  const bridge = new Function('window', 'document', `return (${source})`)(win, doc);
  const unsendable = (v: Record<string, unknown>) => (typeof v.f === 'function' ? 'args.f is a function, which cannot be sent as JSON' : null);
  bridge(
    { ...EVENTS, values: { locale: 'de' }, label: 'main', transparent: true, heldMin: MIN, heldCount: 2, heldGone: GONE, maxText },
    unsendable,
  );
  return win;
}

type Limits = { maxText: number; maxMembers: number; pieceLength: number };

function loadWorld(doc: Document, postMessage: (m: unknown) => Promise<unknown>, limits: Limits) {
  const win = { webkit: { messageHandlers: { tervox: { postMessage } } } };
  new Function('window', 'document', `return (${worldSource})`)(win, doc)({ ...EVENTS, key: 'k3y', handler: 'tervox', ...limits });
}

// Half of a character: a high surrogate with no low one after it, or a low one with no high one before it.
const halfCharacter = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

// An answer as native code writes it: its JSON text ends with its own length, in UTF-16 units.
const answerText = (a: Answer, lost = 0) => {
  const t = JSON.stringify(a).slice(0, -1);
  return `${t.slice(0, t.length - lost)},"units":${t.length}}`;
};

function load(
  answer: (message: Record<string, unknown>) => Answer | Error,
  { maxText = 2000, maxMembers = 100, pieceLength = 1000, worldFirst = true, refusePiece = -1 } = {},
) {
  const doc = document.implementation.createHTMLDocument();
  const sent: Record<string, unknown>[] = [];
  // What was posted, in order: the pieces' lengths, then 'whole' for the last piece or a call in one go.
  const posts: (number | string)[] = [];
  const piecesPosted: string[] = [];
  let pieces = '';
  const reply = (a: Answer | Error) => Promise.reject(a instanceof Error ? a : new Error(answerText(a)));
  // Calls go out as [key, JSON text], a long one as [key, piece, true] first;
  // answers arrive as the text of the reply's error message.
  const postMessage = vi.fn((m: unknown) => {
    expect(Array.isArray(m)).toBe(true);
    const [key, text, more] = m as [string, string, boolean?];
    expect(typeof text).toBe('string');
    if (more === true) {
      posts.push(text.length);
      piecesPosted.push(text);
      if (posts.length - 1 === refusePiece) {
        pieces = '';
        return reply({ ok: false, error: 'call refused: not from the application\'s own page' });
      }
      pieces += text;
      return reply({ ok: true, value: null });
    }
    posts.push('whole');
    const call = { key, ...(JSON.parse(pieces + text) as Record<string, unknown>) };
    pieces = '';
    sent.push(call);
    return reply(answer(call));
  });
  const limits = { maxText, maxMembers, pieceLength };
  let win: Record<string, unknown>;
  if (worldFirst) {
    loadWorld(doc, postMessage, limits);
    win = loadPage(doc, maxText);
  } else {
    win = loadPage(doc, maxText);
    loadWorld(doc, postMessage, limits);
  }
  return { ipc: win.__TERVOX_IPC__ as Ipc, win, doc, sent, posts, piecesPosted, postMessage };
}

describe('the page bridge', () => {
  it('gives the page a fixed object with its window and values', () => {
    const { ipc, win } = load(() => ({ ok: true, value: null }));
    expect(ipc.window).toEqual({ label: 'main', transparent: true });
    expect(ipc.values).toEqual({ locale: 'de' });
    expect(ipc.os).toEqual({ type: 'linux', separator: '/' });
    expect(Object.isFrozen(ipc)).toBe(true);
    expect(() => {
      win.__TERVOX_IPC__ = 'replaced';
    }).toThrow(TypeError);
    expect(() => delete win.__TERVOX_IPC__).toThrow(TypeError);
    expect(win.__TERVOX_IPC__).toBe(ipc);
  });

  it('sends each call with the key and settles it with the answer', async () => {
    const { ipc, sent } = load((m) =>
      m.cmd === 'bad' ? { ok: false, error: 'no such command' } : { ok: true, value: { echo: m.args } },
    );
    await expect(ipc.invoke('plugin:sql|execute', { q: 1 })).resolves.toEqual({ echo: { q: 1 } });
    await expect(ipc.invoke(7)).resolves.toEqual({ echo: {} });
    await expect(ipc.invoke('bad')).rejects.toBe('no such command');
    expect(sent.map((m) => [m.key, m.cmd])).toEqual([
      ['k3y', 'plugin:sql|execute'],
      ['k3y', '7'],
      ['k3y', 'bad'],
    ]);
  });

  it('refuses what cannot be sent without sending it', async () => {
    const { ipc, postMessage } = load(() => ({ ok: true, value: null }));
    await expect(ipc.invoke('x', { f: () => 1 })).rejects.toBe(
      'invalid args for command x: args.f is a function, which cannot be sent as JSON',
    );
    expect(postMessage).not.toHaveBeenCalled();
  });

  it('refuses a call whose text is longer than native code reads, escapes counted', async () => {
    const { ipc, postMessage } = load(() => ({ ok: true, value: null }));
    // 1000 line breaks are 2000 characters of JSON text.
    await expect(ipc.invoke('x', { t: '\n'.repeat(1000) })).rejects.toMatch(
      /^invalid args for command x: the call is too large to send: its text is \d+ characters, a call holds at most 2000$/,
    );
    expect(postMessage).not.toHaveBeenCalled();
    await expect(ipc.invoke('x', { t: '\n'.repeat(800) })).resolves.toBeNull();
  });

  it('passes on a failure of the channel itself as its text', async () => {
    const { ipc } = load(() => new Error('page is going away'));
    await expect(ipc.invoke('x')).rejects.toBe('page is going away');
  });

  it.each([
    ['three characters short', answerText({ ok: true, value: 'abcdef' }, 3)],
    ['one character longer', answerText({ ok: true, value: 'abcdef' }).replace('abc', 'abcd')],
    ['without its length', JSON.stringify({ ok: true, value: 'abcdef' })],
    ['cut inside its length', answerText({ ok: true, value: 'abcdef' }).slice(0, -3)],
    ['a refusal short', answerText({ ok: false, error: 'no such command' }, 2)],
  ])('refuses an answer that did not arrive whole (%s)', async (_, text) => {
    const { ipc } = load(() => new Error(text));
    await expect(ipc.invoke('x')).rejects.toBe('the answer did not arrive whole');
  });

  it('names a long answered text by its number, and sends it whole once it is gone', async () => {
    const long = 'x'.repeat(MIN);
    let gone = false;
    const { ipc, sent } = load((m) => {
      if (m.cmd === 'read') return { ok: true, value: long, held: 7 };
      if (m.held && gone) return { ok: false, error: GONE };
      return { ok: true, value: 'saved' };
    });
    await ipc.invoke('read');
    await ipc.invoke('save', { rows: [{ text: long }], short: 'x' });
    expect(sent[1]).toMatchObject({ args: { rows: [{ text: null }], short: 'x' }, held: [[['rows', 0, 'text'], 7]] });

    gone = true;
    await expect(ipc.invoke('save', { text: long })).resolves.toBe('saved');
    expect(sent.slice(2)).toMatchObject([{ args: { text: null }, held: [[['text'], 7]] }, { args: { text: long } }]);
    expect(sent[3].held).toBeUndefined();
    await ipc.invoke('save', { text: long });
    expect(sent[4].held).toBeUndefined(); // forgotten after the refusal
  });

  it("puts a token for a plugin's text in its place, as deep as held texts are looked for, and never sends it whole", async () => {
    const { ipc, sent } = load((m) => (m.held && (m.args as { gone?: boolean }).gone ? { ok: false, error: GONE } : { ok: true, value: 'saved' }));
    const token = ipc.heldText('clipboard-change', 4, { length: 9, digest: 'd' });
    expect(token).toEqual({ length: 9, digest: 'd' });
    expect(Object.isFrozen(token)).toBe(true);
    await ipc.invoke('save', { values: ['id', token, token], deep: { a: [token] } });
    expect(sent[0]).toMatchObject({
      args: { values: ['id', null, null], deep: { a: [null] } },
      held: [[['values', 1], ['clipboard-change', 4]], [['values', 2], ['clipboard-change', 4]], [['deep', 'a', 0], ['clipboard-change', 4]]],
    });
    // A look-alike is no token.
    await ipc.invoke('save', { value: { length: 9, digest: 'd' } });
    expect(sent[1].held).toBeUndefined();
    await expect(ipc.invoke('save', { gone: true, value: token })).rejects.toBe(GONE);
    expect(sent).toHaveLength(3);
  });

  it('keeps only the last few long texts', async () => {
    const texts = ['a', 'b', 'c'].map((c) => c.repeat(MIN));
    let n = 0;
    const { ipc, sent } = load((m) => (m.cmd === 'read' ? { ok: true, value: texts[n++], held: n } : { ok: true, value: 0 }));
    for (let i = 0; i < texts.length; i++) await ipc.invoke('read');
    await ipc.invoke('save', { list: texts });
    expect(sent.at(-1)).toMatchObject({ args: { list: ['a'.repeat(MIN), null, null] }, held: [[['list', 1], 2], [['list', 2], 3]] });
  });
});

describe("the bridge's half in its own world", () => {
  // Text as a subverted page bridge could hand it over (its JSON.stringify replaced, say).
  function handOver(doc: Document, port: EventTarget, data: unknown) {
    return new Promise<string>((resolve) => {
      port.addEventListener('answer', (a) => resolve((a as MessageEvent).data as string), { once: true });
      port.dispatchEvent(new MessageEvent('call', { data, lastEventId: 'x' }));
    });
  }
  // The port, as a listener of the page's own would catch it from a late hello.
  function portFrom(doc: Document) {
    let port: EventTarget | null = null;
    doc.addEventListener('port', (e) => (port = (e as FocusEvent).relatedTarget), { once: true });
    doc.dispatchEvent(new Event('hello'));
    return port;
  }

  it.each([
    ['its half starts first', true],
    ['the page half starts first', false],
  ])('hands the page its port once, whichever half starts first (%s)', async (_, worldFirst) => {
    const { ipc, doc, sent } = load(() => ({ ok: true, value: 1 }), { worldFirst });
    await expect(ipc.invoke('x')).resolves.toBe(1);
    expect(sent).toHaveLength(1);
    // A hello of the page's own scripts, once the bridge has its port, gets nothing.
    expect(portFrom(doc)).toBeNull();
  });

  it('checks the text a page half hands it and posts only what native code would read', async () => {
    // Six members at most: native code's count, in texts long enough to be counted.
    const cases: [string, unknown, string | null][] = [
      ['members at the bound', '{"cmd":"x","args":{"l":[0,0,0]}}', null],
      ['one member past it', '{"cmd":"x","args":{"l":[0,0,0,0]}}', 'call refused: it holds more than 6 members in all'],
      ['commas inside strings are no members', '{"cmd":"x","args":{"s":"a,b,c,d,e,f,[g,{h"}}', null],
      ['an escaped quote does not end a string', '{"cmd":"x","args":{"s":"a\\",b,c,d,e,f,g"}}', null],
      ['an escaped backslash before a quote does', '{"cmd":"x","args":{"s":"a\\\\","t":[0,0,0]}}', 'call refused: it holds more than 6 members in all'],
      ['empty lists and objects hold no members', '{"cmd":"x","args":{"l":[[],{},[ ]]}}', null],
      ['a text past the longest', `{"cmd":"x","args":{"s":"${'y'.repeat(100)}"}}`, 'call refused: its text is longer than 80 characters'],
      ['no text at all', { cmd: 'x' }, 'malformed call'],
    ];
    for (const [name, data, refusal] of cases) {
      const { doc, postMessage } = load(() => ({ ok: true, value: 'posted' }), { maxText: 80, maxMembers: 6 });
      // The bridge's own port is taken already: a second world half hands its port to this test.
      const port = new Promise<EventTarget>((resolve) =>
        doc.addEventListener('port', (e) => resolve((e as FocusEvent).relatedTarget as EventTarget), { once: true }),
      );
      loadWorld(doc, postMessage, { maxText: 80, maxMembers: 6, pieceLength: 1000 });
      const { units: _units, ...answer } = JSON.parse(await handOver(doc, await port, data)) as Answer & { units?: number };
      if (refusal === null) {
        expect(answer, name).toEqual({ ok: true, value: 'posted' });
        expect(postMessage, name).toHaveBeenCalledTimes(1);
      } else {
        expect(answer, name).toEqual({ ok: false, error: refusal });
        expect(postMessage, name).not.toHaveBeenCalled();
      }
    }
  });
});

describe('a long call', () => {
  it('goes in pieces, each once the one before is taken, and the calls after it keep their order', async () => {
    const { ipc, sent, posts } = load((m) => ({ ok: true, value: m.cmd }), { pieceLength: 30 });
    const long = ipc.invoke('long', { t: 'y'.repeat(40) });
    const after = ipc.invoke('after');
    await expect(Promise.all([long, after])).resolves.toEqual(['long', 'after']);
    // {"cmd":"long","args":{"t":"yyy…"}} is 70 characters: 30, 30, then the last 10 with the answer.
    expect(posts).toEqual([30, 30, 'whole', 'whole']);
    expect(sent.map((m) => [m.cmd, m.args])).toEqual([
      ['long', { t: 'y'.repeat(40) }],
      ['after', {}],
    ]);
  });

  it.each([0, 1, 2, 3])(
    'never ends a piece inside a character, whichever unit a pair starts at (%i characters before the pairs)',
    async (before) => {
      const { ipc, sent, piecesPosted } = load((m) => ({ ok: true, value: m.cmd }), { pieceLength: 30 });
      const text = 'y'.repeat(before) + '\u{1F600}'.repeat(40) + 'z';
      await expect(ipc.invoke('long', { t: text })).resolves.toBe('long');
      expect(piecesPosted.length).toBeGreaterThan(1);
      for (const piece of piecesPosted) {
        expect(piece.length).toBeLessThanOrEqual(30);
        expect(halfCharacter.test(piece), piece).toBe(false);
      }
      expect(sent[0].args).toEqual({ t: text });
    },
  );

  it('stops at a refused piece and answers the call with the refusal; the calls after it go on', async () => {
    const { ipc, posts } = load((m) => ({ ok: true, value: m.cmd }), { pieceLength: 30, refusePiece: 1 });
    const long = ipc.invoke('long', { t: 'y'.repeat(40) });
    const after = ipc.invoke('after');
    await expect(long).rejects.toBe("call refused: not from the application's own page");
    await expect(after).resolves.toBe('after');
    expect(posts).toEqual([30, 30, 'whole']);
  });
});
