// Stand-ins for unit tests of what talks to the AI service and the session:
// a local storage in memory, the events the page sends, the keyring, and a
// scripted service.
import { vi } from 'vitest';

export class MemoryStorage {
  items = new Map<string, string>();
  failWrites = false;
  get length() {
    return this.items.size;
  }
  key(i: number) {
    return [...this.items.keys()][i] ?? null;
  }
  getItem(k: string) {
    return this.items.has(k) ? this.items.get(k)! : null;
  }
  setItem(k: string, v: string) {
    if (this.failWrites) throw new Error('QuotaExceededError');
    this.items.set(k, String(v));
  }
  removeItem(k: string) {
    this.items.delete(k);
  }
  clear() {
    this.items.clear();
  }
}

export const storage = new MemoryStorage();
Object.defineProperty(globalThis, 'localStorage', { value: storage, configurable: true, writable: true });

export const emitted: Array<{ event: string; payload: unknown }> = [];
export const listeners = new Map<string, Array<(m: { event: string; payload: unknown }) => void>>();

export const core = {
  emit: vi.fn(async (event: string, payload?: unknown) => {
    emitted.push({ event, payload });
    for (const h of listeners.get(event) ?? []) h({ event, payload });
  }),
  listen: vi.fn(async (event: string, h: (m: { event: string; payload: unknown }) => void) => {
    listeners.set(event, [...(listeners.get(event) ?? []), h]);
    return () => listeners.set(event, (listeners.get(event) ?? []).filter((x) => x !== h));
  }),
};

export const keyring = new Map<string, string>();
export const credentials = {
  readSecret: vi.fn(async (name: string) => keyring.get(name) ?? null),
  writeSecret: vi.fn(async (name: string, secret: string) => {
    keyring.set(name, secret);
  }),
  deleteSecret: vi.fn(async (name: string) => {
    keyring.delete(name);
  }),
};

export const settings = {
  values: { testBuild: false, clockOffsetMs: 0 } as { testBuild: boolean; clockOffsetMs: number; aiTimeoutMs?: number },
  serviceAddresses: () => ({
    apiBaseUrl: 'https://svc.test',
    websiteUrl: 'https://site.test',
    gallerySiteUrl: 'https://site.test',
    linkedinCompanyUrl: 'https://linkedin.test/c',
    linkedinGroupUrl: 'https://linkedin.test/g',
    supportSiteUrl: 'https://site.test',
    thanksAvatarUrl: 'https://pictures.test/clipboard.png',
  }),
  isTestBuild: () => settings.values.testBuild,
  clockOffsetMs: () => settings.values.clockOffsetMs,
  aiTimeoutOverrideMs: () => settings.values.aiTimeoutMs,
};

export interface SentRequest {
  url: string;
  headers: Array<[string, string]>;
  body: Uint8Array | string;
  init: Record<string, unknown>;
}

/** The native HTTP client: records requests, answers with the next scripted reply. */
export const http = {
  sent: [] as SentRequest[],
  replies: [] as Array<{ status?: number; body?: string } | { fail: unknown }>,
  fetch: vi.fn(async (url: string, init: Record<string, unknown>) => {
    http.sent.push({ url, headers: init.headers as Array<[string, string]>, body: init.body as Uint8Array, init });
    const next = http.replies.shift() ?? { status: 200, body: '' };
    if ('fail' in next) throw next.fail;
    return new Response(next.body ?? '', { status: next.status ?? 200 });
  }),
};

export const bodyText = (r: SentRequest) => (typeof r.body === 'string' ? r.body : new TextDecoder().decode(r.body));

export function resetFakes() {
  storage.clear();
  storage.failWrites = false;
  emitted.length = 0;
  listeners.clear();
  keyring.clear();
  http.sent.length = 0;
  http.replies.length = 0;
  settings.values = { testBuild: false, clockOffsetMs: 0 };
  vi.clearAllMocks();
}
