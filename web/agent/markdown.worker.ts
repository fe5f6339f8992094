// Parses answers off the page's thread: a hostile answer can keep this busy,
// never the page. The page sanitises what comes back.
import { markdownToHtml } from './markdownParse';

interface Job {
  id: number;
  source: string;
}

self.onmessage = (e: MessageEvent<Job>) => {
  const { id, source } = e.data;
  try {
    self.postMessage({ id, html: markdownToHtml(source) });
  } catch {
    self.postMessage({ id, html: null });
  }
};
