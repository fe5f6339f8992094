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
 * The text a reader sees in rendered output, gathered one block of it after
 * another (each read as a block of its own): text in document order, a line
 * break between blocks, no Markdown marks.
 */
export class ReaderText {
  private readonly pieces: string[] = [];

  private breakLine(): void {
    if (this.pieces.length > 0 && !this.pieces[this.pieces.length - 1].endsWith('\n')) this.pieces.push('\n');
  }

  private walk(node: Node): void {
    if (node.nodeType === 3) {
      this.pieces.push(node.nodeValue ?? '');
      return;
    }
    if (node.nodeType !== 1) return;
    const name = (node as Element).localName;
    if (name === 'br') {
      this.pieces.push('\n');
      return;
    }
    const block = BLOCKS.has(name);
    if (block) this.breakLine();
    for (const child of Array.from(node.childNodes)) this.walk(child);
    if (block) this.breakLine();
  }

  /** Adds the content of `root`. */
  add(root: Node): this {
    this.breakLine();
    for (const child of Array.from(root.childNodes)) this.walk(child);
    this.breakLine();
    return this;
  }

  text(): string {
    return this.pieces.join('').replace(/\n{2,}/g, '\n').trim();
  }
}

/** The text a reader sees in the rendered output under `root`. */
export const renderedText = (root: Node): string => new ReaderText().add(root).text();
