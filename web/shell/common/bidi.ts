// Latin runs inside right-to-left texts. In a Hebrew line the punctuation at
// the edge of a Latin word joins the Hebrew around it, so "(.docx)" reads
// "(docx.)" and a title cut between "(Delaware" and "& SEC)" scatters its
// brackets; a run set apart as one left-to-right piece reads as written.

const RIGHT_TO_LEFT = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;
const WORD = String.raw`\.?[A-Za-z][A-Za-z0-9]*(?:[._'’/-][A-Za-z0-9]+)*`;
const TOKEN = String.raw`[(\[]?${WORD}[)\]]?`;
// Words joined by blanks, or by a blank-set "&", "+", "/" or dash.
const RUN = new RegExp(String.raw`${TOKEN}(?:[ ]+(?:[&+/–-][ ]+)?${TOKEN})*`, 'g');

export interface TextSegment {
  text: string;
  latin: boolean;
}

/** A bracket at the run's edge without its partner in the run stays with the text around it. */
function balanced(run: string): string {
  const count = (c: string) => run.split(c).length - 1;
  let out = run;
  if ((out.startsWith('(') && count('(') > count(')')) || (out.startsWith('[') && count('[') > count(']'))) out = out.slice(1);
  if ((out.endsWith(')') && count(')') > count('(')) || (out.endsWith(']') && count(']') > count('['))) out = out.slice(0, -1);
  return out;
}

/**
 * A text cut into its Latin runs and the rest; a text without right-to-left
 * letters is one plain segment.
 */
export function latinRuns(text: string): TextSegment[] {
  if (!RIGHT_TO_LEFT.test(text)) return text ? [{ text, latin: false }] : [];
  const segments: TextSegment[] = [];
  const plain = (s: string) => {
    if (!s) return;
    const last = segments.at(-1);
    if (last && !last.latin) last.text += s;
    else segments.push({ text: s, latin: false });
  };
  let at = 0;
  for (const match of text.matchAll(RUN)) {
    const start = match.index;
    const raw = match[0];
    const run = balanced(raw);
    const offset = raw.indexOf(run);
    plain(text.slice(at, start + offset));
    segments.push({ text: run, latin: true });
    at = start + offset + run.length;
  }
  plain(text.slice(at));
  return segments;
}
