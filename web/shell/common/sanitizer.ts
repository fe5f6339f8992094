// The one sanitiser of HTML the page shows: nothing in it loads from the
// network, and markup from the AI service keeps what a reader should see
// and only safe addresses.
import DOMPurify from 'dompurify';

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

// ---------------------------------------------------------------- service markup

const SAFE_SCHEMES = new Set(['http', 'https', 'irc', 'ircs', 'mailto', 'xmpp']);

/** Whether an address may stay: relative, or one of the schemes above. */
export function isSafeAddress(value: string): boolean {
  const colon = value.indexOf(':');
  if (colon < 0) return true;
  const before = value.slice(0, colon);
  if (/[/?#]/.test(before)) return true;
  return SAFE_SCHEMES.has(before.toLowerCase());
}

const ADDRESS_ATTRIBUTES = ['href', 'src', 'srcset', 'action', 'formaction', 'poster', 'cite', 'background', 'data', 'longdesc', 'xlink:href', 'ping'];

// What goes of an answer's markup, and why; every other element the HTML,
// SVG and MathML of a page know stays with its standard rendering.
// - Scripts, frames and embedded objects (and an SVG's or MathML's way of
//   holding them: foreignObject, annotation-xml, use, animate, set): they
//   run code or show other pages. The sanitiser drops them without a list.
// - Form controls: a field or button inside an answer would pass for the
//   program's own. A button's label stays as text.
// - style, link, meta and base: they restyle, reload or re-aim the whole
//   studio, not the answer. The sanitiser drops the last three without a list.
// - Unknown and custom elements: the program's own components could take
//   them for theirs. Their text stays.
const REMOVED_ELEMENTS = ['form', 'input', 'button', 'select', 'option', 'optgroup', 'datalist', 'textarea', 'style'];

// Where an element goes, its text stays, except in these: their content is
// code, a field's value, or what a page never shows.
const DROPPED_WITH_CONTENT = [
  'script', 'style', 'iframe', 'frame', 'frameset', 'object', 'embed', 'applet', 'noscript', 'noembed', 'noframes',
  'template', 'title', 'head', 'select', 'datalist', 'textarea', 'foreignobject', 'annotation-xml',
];

let servicePurifier: ReturnType<typeof DOMPurify> | null = null;

function sanitizer(): ReturnType<typeof DOMPurify> {
  if (servicePurifier) return servicePurifier;
  servicePurifier = DOMPurify(window);
  servicePurifier.addHook('afterSanitizeAttributes', (node) => {
    if (node.nodeType !== 1) return;
    const el = node as Element;
    for (const name of ADDRESS_ATTRIBUTES) {
      const value = el.getAttribute(name);
      if (value !== null && !isSafeAddress(value.trim())) el.setAttribute(name, '');
    }
    // Links open only through the page's own link handling.
    if (el.localName === 'a') el.removeAttribute('target');
    dropRemoteLoads(el, '');
  });
  return servicePurifier;
}

/** Sanitised HTML of raw markup from the service. */
export function sanitizeHtml(html: string): string {
  return sanitizer().sanitize(html, {
    FORBID_TAGS: REMOVED_ELEMENTS,
    FORBID_CONTENTS: DROPPED_WITH_CONTENT,
    FORBID_ATTR: ['style', 'target'],
    // The address rule above decides; the sanitiser's own one would differ.
    ALLOWED_URI_REGEXP: /^/,
  }) as string;
}
