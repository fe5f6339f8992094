// One answer's parts, each rendered once and kept: the results view shows
// them as the reader asks for them, and Copy reads the whole answer from the
// same parts, whatever is shown.
import { answerPart, type AnswerPart } from './answerParts';
import { renderPart, renderPartNow } from './answerRenderer';
import { ReaderText } from './markdown';

/** Lets the page answer between two parts of a long piece of work. */
const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

let made = 0;

export class RenderedAnswer {
  /** Tells this answer's rendering from the one before it. */
  readonly id = (made += 1);
  private readonly parts: AnswerPart[] = [];
  private readonly html: string[] = [];
  private readonly rendering = new Map<number, Promise<string>>();
  private text_: Promise<string> | null = null;

  constructor(readonly markdown: string) {}

  /** Part `i`, or null past the end; found as far as asked, never further. */
  part(i: number): AnswerPart | null {
    while (this.parts.length <= i) {
      const last = this.parts.at(-1);
      if (last && last.end >= this.markdown.length) return null;
      this.parts.push(answerPart(this.markdown, last?.end ?? 0, last?.openFence ?? null));
    }
    return this.parts[i];
  }

  /** Part `i`'s HTML when it is short or already rendered, else null. */
  htmlNow(i: number): string | null {
    if (this.html[i] !== undefined) return this.html[i];
    const part = this.part(i);
    const now = part && renderPartNow(part.source);
    if (now != null) this.html[i] = now;
    return now ?? null;
  }

  /** Part `i`'s HTML. */
  htmlOf(i: number): Promise<string> {
    const now = this.htmlNow(i);
    if (now !== null) return Promise.resolve(now);
    const part = this.part(i);
    if (!part) return Promise.resolve('');
    let pending = this.rendering.get(i);
    if (!pending) {
      pending = renderPart(part.source).then((html) => {
        this.html[i] = html;
        this.rendering.delete(i);
        return html;
      });
      this.rendering.set(i, pending);
    }
    return pending;
  }

  /** The text a reader sees of the whole answer, a part at a time so the page keeps answering. */
  readerText(): Promise<string> {
    this.text_ ??= (async () => {
      const text = new ReaderText();
      for (let i = 0; this.part(i); i += 1) {
        // An inert copy: nothing in it loads or runs.
        const template = document.createElement('template');
        template.innerHTML = await this.htmlOf(i);
        text.add(template.content);
        await nextTurn();
      }
      return text.text();
    })();
    return this.text_;
  }
}

let last: RenderedAnswer | null = null;

/** The rendering of `markdown`: the view and Copy of one answer share it. */
export function renderedAnswer(markdown: string): RenderedAnswer {
  if (last?.markdown !== markdown) last = new RenderedAnswer(markdown);
  return last;
}
