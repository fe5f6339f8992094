// Answers of the AI service as HTML: plain CommonMark, raw HTML kept only
// through an allowlist sanitiser, addresses limited to a few schemes and
// nothing loaded from the network.
import { sanitizeHtml } from '../shell/common/sanitizer';
import { markdownToHtml } from './markdownParse';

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
