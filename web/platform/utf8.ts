// Texts leave the page as UTF-8 bytes, which cannot carry half of a
// character (a lone surrogate): such a text is refused, never sent with
// U+FFFD in its place as an encoder would write it.

// A high surrogate with no low one after it, or a low one with no high one before it.
const HALF_CHARACTER = /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/;

/** Whether `text` holds whole characters only. */
export const isWellFormed = (text: string): boolean =>
  (text as { isWellFormed?: () => boolean }).isWellFormed?.() ?? !HALF_CHARACTER.test(text);

const encoder = new TextEncoder();

/** `text` itself; fails, naming `what`, when it holds half of a character. */
export function wholeCharacters(text: string, what = 'the text'): string {
  if (!isWellFormed(text)) throw new Error(`${what} holds half of a character (a lone surrogate), which UTF-8 cannot carry`);
  return text;
}

/** `text` as UTF-8 bytes; fails as `wholeCharacters` does. */
export const utf8Bytes = (text: string, what = 'the text'): Uint8Array => encoder.encode(wholeCharacters(text, what));
