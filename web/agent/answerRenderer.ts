// Renders one part of an answer to safe HTML: parsed in a worker, sanitised
// here (the sanitiser needs the page's parser). A short text, and any text
// where no worker can start, is parsed on the page.
import { markdownToHtml } from './markdownParse';
import { sanitizeHtml } from '../shell/common/sanitizer';

/** Up to this many characters, parsing on the page costs less than the trip to the worker. */
export const PAGE_PARSE_CHARS = 4_000;

type Reply = { id: number; html: string | null };

let worker: Worker | null = null;
let broken = false;
let nextId = 0;
const pending = new Map<number, { source: string; resolve: (html: string | null) => void }>();

const escapeHtml = (text: string) =>
  text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

function parseOnPage(source: string): string | null {
  try {
    return markdownToHtml(source);
  } catch {
    return null;
  }
}

function giveUpWorker(): void {
  broken = true;
  worker?.terminate();
  worker = null;
  for (const [id, job] of pending) {
    pending.delete(id);
    job.resolve(parseOnPage(job.source));
  }
}

function startWorker(): Worker | null {
  if (worker || broken) return worker;
  if (typeof Worker === 'undefined') {
    broken = true;
    return null;
  }
  try {
    worker = new Worker(new URL('./markdown.worker.ts', import.meta.url), { name: 'markdown' });
  } catch (e) {
    console.warn('[WARN]', 'Markdown worker unavailable, parsing on the page', e);
    broken = true;
    return null;
  }
  worker.onmessage = (e: MessageEvent<Reply>) => {
    const job = pending.get(e.data.id);
    if (!job) return;
    pending.delete(e.data.id);
    job.resolve(e.data.html);
  };
  worker.onerror = (e) => {
    console.warn('[WARN]', 'Markdown worker failed, parsing on the page', e.message);
    giveUpWorker();
  };
  return worker;
}

const finish = (source: string, html: string | null) => (html === null ? `<pre>${escapeHtml(source)}</pre>` : sanitizeHtml(html));

/** The part's HTML at once when it is short, else null: render it with `renderPart`. */
export function renderPartNow(source: string): string | null {
  return source.length <= PAGE_PARSE_CHARS ? finish(source, parseOnPage(source)) : null;
}

/** The part's sanitised HTML; Markdown the parser fails on shows as plain text. */
export function renderPart(source: string): Promise<string> {
  const now = renderPartNow(source);
  if (now !== null) return Promise.resolve(now);
  const w = startWorker();
  if (!w) return Promise.resolve(finish(source, parseOnPage(source)));
  const id = (nextId += 1);
  return new Promise<string | null>((resolve) => {
    pending.set(id, { source, resolve });
    w.postMessage({ id, source });
  }).then((html) => finish(source, html));
}
