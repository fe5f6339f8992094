// Answers of the AI service as HTML: plain CommonMark, raw HTML kept only
// through an allowlist sanitiser, addresses limited to a few schemes and
// nothing loaded from the network.
import DOMPurify from 'dompurify';
import { dropRemoteLoads } from '../clipboard/richText';
import { markdownToHtml } from './markdownParse';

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

// Only these elements stay; others go, their text kept where it is text a
// reader should see (a button's label, for one). No form controls: a field
// inside an answer would pass for the program's own.
export const ALLOWED_ELEMENTS = [
  'a', 'abbr', 'address', 'article', 'aside', 'b', 'bdi', 'bdo', 'blockquote', 'br', 'caption', 'center', 'cite', 'code',
  'col', 'colgroup', 'dd', 'del', 'details', 'dfn', 'div', 'dl', 'dt', 'em', 'figcaption', 'figure', 'font', 'footer',
  'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'header', 'hr', 'i', 'img', 'ins', 'kbd', 'li', 'main', 'mark', 'nav', 'ol', 'p',
  'pre', 'q', 'rp', 'rt', 'ruby', 's', 'samp', 'section', 'small', 'span', 'strike', 'strong', 'sub', 'summary', 'sup',
  'table', 'tbody', 'td', 'tfoot', 'th', 'thead', 'time', 'tr', 'tt', 'u', 'ul', 'var', 'wbr',
];

// Elements whose content is no text for a reader: it goes with them.
const DROPPED_WITH_CONTENT = ['script', 'style', 'noscript', 'template', 'iframe', 'frame', 'frameset', 'object', 'embed', 'select', 'textarea', 'svg', 'math', 'title', 'head', 'xmp', 'noembed', 'noframes', 'plaintext', 'audio', 'video'];

let purifier: ReturnType<typeof DOMPurify> | null = null;

function sanitizer(): ReturnType<typeof DOMPurify> {
  if (purifier) return purifier;
  purifier = DOMPurify(window);
  purifier.addHook('afterSanitizeAttributes', (node) => {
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
  return purifier;
}

/** Sanitised HTML of raw markup from the service. */
export function sanitizeHtml(html: string): string {
  return sanitizer().sanitize(html, {
    ALLOWED_TAGS: ALLOWED_ELEMENTS,
    FORBID_CONTENTS: DROPPED_WITH_CONTENT,
    FORBID_ATTR: ['style', 'target'],
    // The address rule above decides; the sanitiser's own one would differ.
    ALLOWED_URI_REGEXP: /^/,
  }) as string;
}

/** A result's Markdown as safe HTML. */
export function renderMarkdown(text: string): string {
  return sanitizeHtml(markdownToHtml(text));
}

const BLOCKS = new Set([
  'address', 'article', 'aside', 'blockquote', 'dd', 'details', 'div', 'dl', 'dt', 'figcaption', 'figure', 'footer',
  'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'header', 'hr', 'li', 'main', 'nav', 'ol', 'p', 'pre', 'section', 'summary',
  'table', 'tr', 'ul',
]);

/**
 * The text a reader sees in rendered output: text in document order, a line
 * break between blocks, no Markdown marks.
 */
export function renderedText(root: Node): string {
  const parts: string[] = [];
  const breakLine = () => {
    if (parts.length > 0 && !parts[parts.length - 1].endsWith('\n')) parts.push('\n');
  };
  const walk = (node: Node) => {
    if (node.nodeType === 3) {
      parts.push(node.nodeValue ?? '');
      return;
    }
    if (node.nodeType !== 1) return;
    const name = (node as Element).localName;
    if (name === 'br') {
      parts.push('\n');
      return;
    }
    const block = BLOCKS.has(name);
    if (block) breakLine();
    for (const child of Array.from(node.childNodes)) walk(child);
    if (block) breakLine();
  };
  for (const child of Array.from(root.childNodes)) walk(child);
  return parts.join('').replace(/\n{2,}/g, '\n').trim();
}
