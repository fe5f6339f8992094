// Rich text as a card shows it: only the start of a long value, cleaned of
// anything that would load from the network, converted a piece at a time so
// a huge copy never holds up the page. The stored value stays whole.
import DOMPurify from 'dompurify';

/**
 * How much of an HTML or RTF value a card converts, in UTF-16 units. A card
 * shows a few lines; converting megabytes for them froze the panel.
 */
export const RICH_TEXT_LIMIT = 64 * 1024;
/** Values up to this size are converted while the card renders. */
export const INLINE_LIMIT = 8 * 1024;

/** The first `limit` units of `text`, never splitting a surrogate pair. */
function cutText(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const last = text.charCodeAt(limit - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? limit - 1 : limit);
}

/** The start of an HTML text, not ending inside a tag. */
export function htmlPreviewSource(html: string, limit = RICH_TEXT_LIMIT): string {
  if (html.length <= limit) return html;
  const cut = cutText(html, limit);
  const open = cut.lastIndexOf('<');
  return open > cut.lastIndexOf('>') ? cut.slice(0, open) : cut;
}

/**
 * The start of an RTF text that is still a whole document: not ending
 * inside a control word, with every group it opened closed again.
 */
export function rtfPreviewSource(rtf: string, limit = RICH_TEXT_LIMIT): string {
  if (rtf.length <= limit) return rtf;
  let cut = cutText(rtf, limit);
  // A control word runs from its backslash to the first non-letter/digit.
  const slash = cut.lastIndexOf('\\');
  if (slash >= 0 && /^\\[A-Za-z]*-?\d*$/.test(cut.slice(slash))) cut = cut.slice(0, slash);
  let depth = 0;
  for (let i = 0; i < cut.length; i += 1) {
    const c = cut[i];
    if (c === '\\') i += 1;
    else if (c === '{') depth += 1;
    else if (c === '}' && depth > 0) depth -= 1;
  }
  return cut + '}'.repeat(depth);
}

// ---------------------------------------------------------------- network

/** Addresses a card may load: the page's own files, data: and local files. */
export function isLocalAddress(url: string): boolean {
  const value = url.trim();
  if (value === '' || value.startsWith('#')) return true;
  if (value.startsWith('//')) return false;
  const scheme = /^([A-Za-z][A-Za-z0-9+.-]*):/.exec(value)?.[1]?.toLowerCase();
  if (!scheme) return true; // relative: resolves against the application's own scheme
  return scheme === 'data' || scheme === 'asset' || scheme === 'tervox';
}

const CSS_URL = /url\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*))\s*\)/gi;
const CSS_IMPORT = /@import\s+(?:url\([^)]*\)|"[^"]*"|'[^']*')[^;]*;?/gi;

/** CSS with every remote url(…) replaced by "none" and every @import dropped. */
export function localCss(css: string): string {
  return css
    .replace(CSS_IMPORT, '')
    .replace(CSS_URL, (whole, dq?: string, sq?: string, bare?: string) => (isLocalAddress(dq ?? sq ?? bare ?? '') ? whole : 'none'));
}

/** Attributes that make an element load something, by element name. */
const LOADING_ATTRIBUTES: Record<string, string[]> = {
  img: ['src', 'srcset', 'lowsrc', 'dynsrc'],
  source: ['src', 'srcset'],
  video: ['src', 'poster'],
  audio: ['src'],
  track: ['src'],
  input: ['src'],
  image: ['href', 'xlink:href'],
  use: ['href', 'xlink:href'],
  feimage: ['href', 'xlink:href'],
};

function srcsetIsLocal(srcset: string): boolean {
  return srcset.split(',').every((part) => isLocalAddress(part.trim().split(/\s+/)[0] ?? ''));
}

/**
 * Takes every remote load out of one element: its remote sources go, a
 * remote image becomes an empty one that says it was not loaded, and CSS
 * URLs in its style attribute or style text are emptied. Runs on the
 * sanitiser's inert copy, before anything reaches the live page.
 */
export function dropRemoteLoads(el: Element, blockedText: string): void {
  let blocked = false;
  for (const name of [...(LOADING_ATTRIBUTES[el.localName.toLowerCase()] ?? []), 'background']) {
    const value = el.getAttribute(name);
    if (value === null) continue;
    if (!(name === 'srcset' ? srcsetIsLocal(value) : isLocalAddress(value))) {
      el.removeAttribute(name);
      blocked = true;
    }
  }
  if (blocked && el.localName === 'img') {
    // A tracking pixel is 1 by 1: the placeholder takes its own size.
    for (const name of ['width', 'height']) el.removeAttribute(name);
    el.setAttribute('data-blocked-image', '');
    el.setAttribute('alt', blockedText);
    el.setAttribute('title', blockedText);
  }
  const style = el.getAttribute('style');
  if (style !== null) {
    const cleaned = localCss(style);
    if (cleaned !== style) el.setAttribute('style', cleaned);
  }
  if (el.localName === 'style') {
    const css = el.textContent ?? '';
    const cleaned = localCss(css);
    if (cleaned !== css) el.textContent = cleaned;
  }
}

let purifier: ReturnType<typeof DOMPurify> | null = null;
let blockedNote = '';

/** Sanitised HTML that loads nothing from the network. */
export function cleanHtml(html: string, blockedText = ''): string {
  if (!purifier) {
    purifier = DOMPurify(window);
    purifier.addHook('afterSanitizeAttributes', (node) => {
      if (node.nodeType === 1) dropRemoteLoads(node as Element, blockedNote);
    });
  }
  blockedNote = blockedText;
  return purifier.sanitize(html);
}

// ---------------------------------------------------------------- scheduling

type Job = () => void;
const jobs: Job[] = [];
let draining = false;

function drain(): void {
  const job = jobs.shift();
  if (!job) {
    draining = false;
    return;
  }
  try {
    job();
  } finally {
    // One conversion per turn: input, capture and painting get in between.
    setTimeout(drain, 0);
  }
}

/**
 * Runs `work` after the conversions queued before it, one per event-loop
 * turn. Answers a cancel function for a card that goes away first.
 */
export function queueConversion(work: Job): () => void {
  let live = true;
  jobs.push(() => {
    if (live) work();
  });
  if (!draining) {
    draining = true;
    setTimeout(drain, 0);
  }
  return () => {
    live = false;
  };
}
