// Markdown to HTML without a page: the same code runs in the rendering worker
// and, where no worker can start, on the page itself.
import MarkdownIt from 'markdown-it';

// No extensions: no tables, strike-through or links made from bare addresses.
const markdown = new MarkdownIt('commonmark', { html: true });

export const markdownToHtml = (text: string): string => markdown.render(text);
