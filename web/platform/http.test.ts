import { beforeEach, describe, expect, it, vi } from 'vitest';

const calls: Array<{ cmd: string; args: any }> = [];
vi.mock('./core', () => ({
  command: (ns: string, name: string) => `plugin:${ns}|${name}`,
  invoke: vi.fn(async (cmd: string, args: any) => {
    calls.push({ cmd, args });
    if (cmd.endsWith('|fetch')) return 7;
    if (cmd.endsWith('|fetch_send'))
      return { status: 201, statusText: 'Created', url: args.url ?? 'https://api/x', headers: [['x-a', '1']], rid: 8 };
    if (cmd.endsWith('|fetch_read_body')) return btoa('{"ok":true}');
    return null;
  }),
}));

import { fetch } from './http';
import { fromBase64 } from './fs';

describe('fetch through the native client', () => {
  beforeEach(() => {
    calls.length = 0;
  });

  it('sends the method, headers and body bytes and builds a Response', async () => {
    const r = await fetch('https://api.example/webhook/v2', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: '{"agentType":"x"}',
    });
    expect(calls.map((c) => c.cmd)).toEqual(['plugin:http|fetch', 'plugin:http|fetch_send', 'plugin:http|fetch_read_body']);
    const sent = calls[0].args;
    expect(sent.headers).toEqual([['Content-Type', 'application/json']]);
    expect(new TextDecoder().decode(fromBase64(sent.body))).toBe('{"agentType":"x"}');
    expect(r.status).toBe(201);
    expect(r.headers.get('x-a')).toBe('1');
    expect(await r.json()).toEqual({ ok: true });
  });

  it('encodes a form as multipart with its boundary', async () => {
    const form = new FormData();
    form.append('agent', 'doc_architect');
    form.append('file', new Blob(['PK'], { type: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document' }), 'a.docx');
    await fetch('https://api.example/webhook/v2', { method: 'POST', body: form });
    const sent = calls[0].args;
    const type = sent.headers.find(([k]: [string]) => k === 'Content-Type')[1];
    expect(type).toMatch(/^multipart\/form-data; boundary=/);
    const text = new TextDecoder().decode(fromBase64(sent.body));
    expect(text).toContain('name="agent"');
    expect(text).toContain('filename="a.docx"');
  });

  it.each([
    ['a text body', () => 'before \ud83d after', 'the request body holds half of a character'],
    ['a text body ending in half a pair', () => 'x\u{1F600}\ud83d', 'the request body holds half of a character'],
    ['a low half alone', () => '\ude00', 'the request body holds half of a character'],
  ])('refuses %s holding half of a character instead of sending U+FFFD in its place', async (_, body, why) => {
    await expect(fetch('https://api.example/', { method: 'POST', body: body() })).rejects.toThrow(why);
    expect(calls).toEqual([]);
  });

  it('sends characters of every plane as their UTF-8, byte for byte', async () => {
    const text = 'a\u00e9\u05e9\u{1F600}\u{10FFFF}\u0000\r\n\u200f';
    await fetch('https://api.example/', { method: 'POST', body: text });
    expect([...fromBase64(calls[0].args.body)]).toEqual([...new TextEncoder().encode(text)]);
  });

  it('cancels the native request when aborted', async () => {
    const ctl = new AbortController();
    ctl.abort();
    await expect(fetch('https://api.example/', { signal: ctl.signal })).rejects.toThrow('cancelled');
    expect(calls).toEqual([]);
  });
});
