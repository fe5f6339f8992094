// Rich text as a card shows it: only the start of a long value, cleaned of
// anything that would load from the network, converted a piece at a time so
// a huge copy never holds up the page. The stored value stays whole.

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
