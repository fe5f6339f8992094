// A long answer is rendered a part at a time: each part is a run of whole
// Markdown blocks of bounded length, so no render holds the page for long,
// however large or hostile the answer. An answer within one part renders
// exactly as a whole.

/** Characters of Markdown in one part; an answer no longer than this is one part. */
export const ANSWER_PART_CHARS = 24_000;

export interface AnswerPart {
  /** Where the part's text starts and ends in the answer. */
  start: number;
  end: number;
  /** Markdown the part is rendered as: a fence cut in two is closed and reopened. */
  source: string;
  /** The opening fence line still open at `end`, for the part that follows. */
  openFence: string | null;
}

const FENCE = /^ {0,3}(`{3,}|~{3,})/;

/** Whether `line` closes the fence opened by `opener` (same mark, at least as long, nothing after it). */
function closesFence(line: string, opener: string): boolean {
  const mark = FENCE.exec(opener)![1];
  const m = /^ {0,3}(`{3,}|~{3,})\s*$/.exec(line);
  return m !== null && m[1][0] === mark[0] && m[1].length >= mark.length;
}

/** A cut that does not split a surrogate pair. */
function safeCut(text: string, at: number): number {
  const c = text.charCodeAt(at - 1);
  return c >= 0xd800 && c <= 0xdbff ? at - 1 : at;
}

/**
 * The part of `text` that starts at `start`: up to `limit` characters, cut
 * after a blank line outside a fenced block where one exists, else after the
 * last line break, else at the limit itself. `openFence` is the fence still
 * open where the part starts.
 */
export function answerPart(text: string, start: number, openFence: string | null = null, limit = ANSWER_PART_CHARS): AnswerPart {
  const prefix = openFence ? `${openFence}\n` : '';
  if (text.length - start <= limit) {
    return { start, end: text.length, source: prefix + text.slice(start), openFence: null };
  }
  const bound = start + limit;
  let fence = openFence;
  let blankCut = -1;
  let lineCut = -1;
  let lineFence: string | null = fence;
  let at = start;
  while (at < bound) {
    const nl = text.indexOf('\n', at);
    if (nl < 0 || nl + 1 > bound) break;
    const line = text.slice(at, nl);
    if (fence) {
      if (closesFence(line, fence)) fence = null;
    } else if (FENCE.test(line)) {
      fence = line;
    } else if (line.trim() === '') {
      blankCut = nl + 1;
    }
    lineCut = nl + 1;
    lineFence = fence;
    at = nl + 1;
  }
  let end: number;
  let open: string | null;
  if (blankCut > start) {
    end = blankCut;
    open = null;
  } else if (lineCut > start) {
    end = lineCut;
    open = lineFence;
  } else {
    end = safeCut(text, bound);
    open = fence;
  }
  const body = text.slice(start, end);
  const suffix = open ? `${body.endsWith('\n') ? '' : '\n'}${FENCE.exec(open)![1]}\n` : '';
  return { start, end, source: prefix + body + suffix, openFence: open };
}

/** How much of the answer the parts up to `end` show, in whole percent, below 100 until all is shown. */
export function shownPercent(end: number, total: number): number {
  if (total <= 0 || end >= total) return 100;
  return Math.min(99, Math.floor((end / total) * 100));
}
