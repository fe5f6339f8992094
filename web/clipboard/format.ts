// Pure display rules of the entry cards: sizes, ages, asset addresses and
// the clean-up of converted rich text.
import { assetUrl } from '../platform/path';
import dayjs from 'dayjs';
import relativeTime from 'dayjs/plugin/relativeTime';
import 'dayjs/locale/he';
import 'dayjs/locale/en';
import 'dayjs/locale/zh-cn';
import { filesize } from 'filesize';

dayjs.extend(relativeTime);

/** Units of 1024 bytes with JEDEC symbols, two decimals at most. */
export function fileSizeText(bytes: number): string {
  return filesize(Number(bytes) || 0, { base: 2, standard: 'jedec', round: 2 }) as string;
}

const DATE_LOCALES = new Set(['en', 'he', 'zh-cn']);

/** The date library's word list for an interface language tag. */
export function dateLocale(language: string | null | undefined): string {
  const tag = (language ?? 'en').toLowerCase();
  if (DATE_LOCALES.has(tag)) return tag;
  const primary = tag.split('-')[0];
  return DATE_LOCALES.has(primary) ? primary : 'en';
}

// "Now" for the ages of the cards rendered together: making it anew for each
// card's header took half of the header's age (a keystroke renders several).
// A second later is imperceptible in an age in words.
const NOW_FOR = 1000;
let sharedNow: { at: number; now: dayjs.Dayjs } | null = null;
function currentNow(): dayjs.Dayjs {
  const at = Date.now();
  if (!sharedNow || at - sharedNow.at >= NOW_FOR || at < sharedNow.at) sharedNow = { at, now: dayjs(at) };
  return sharedNow.now;
}

/** "5 minutes ago" for a local "YYYY-MM-DD HH:mm:ss" time. */
export function ageText(createTime: string, language: string | null | undefined, now?: Date): string {
  const when = dayjs(createTime, 'YYYY-MM-DD HH:mm:ss').locale(dateLocale(language));
  return when.from(now ?? currentNow());
}

/** Longest side of the picture a card asks for; native code scales larger files down. */
export const PREVIEW_EDGE = 640;

/** The address of a local picture scaled to fit a card, never the full-size file. */
export function previewUrl(path: string, edge = PREVIEW_EDGE): string {
  return `${assetUrl(path)}?preview=${edge}`;
}

/** One byte per UTF-16 unit: RTF is 8-bit text that was carried as a string. */
export function rtfBytes(text: string): ArrayBuffer {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i) & 0xff;
  return bytes.buffer;
}

/** Point sizes become pixel sizes, digits kept ("12pt" → "12px", "10.5pt" → "10.5px"). */
export function pointsToPixels(style: string): string {
  return style.replace(/(\d+)pt/g, '$1px');
}

export function rewriteStyles(root: Element): void {
  const all = [root, ...Array.from(root.querySelectorAll('[style]'))];
  for (const el of all) {
    const style = el.getAttribute('style');
    if (style !== null) el.setAttribute('style', pointsToPixels(style));
  }
}

/** The share of the body one file row takes, in percent. */
export function fileRowHeight(count: number): number {
  return 100 / Math.min(Math.max(count, 1), 3);
}

/** Cache key of a path's file-type icon. */
export function iconKey(
  info: { fullName: string; name: string; extname: string; isDir: boolean },
  platform: string | undefined,
): string {
  // Each program's own icon on macOS and Windows is asked for; never taken on Linux.
  if ((platform === 'macos' && info.extname === 'app') || (platform === 'windows' && info.extname === 'exe')) return info.fullName;
  if (info.isDir) return '__MORVANE_DIRECTORY__';
  return info.extname || info.name;
}

/** The last part of a path after its last "/". */
export function baseName(path: string): string {
  const i = path.lastIndexOf('/');
  return i < 0 ? path : path.slice(i + 1);
}

/**
 * The part of a text that a four-line card can show. A card shows a few
 * hundred characters at most, and laying out a whole megabyte for them
 * stalls the panel for seconds.
 */
export const CARD_TEXT_LIMIT = 10000;

// Code points that draw nothing of their own beside the letter before them:
// combining marks (niqqud, cantillation, accents), joiners, variation
// selectors, tags and skin tones. Looked up by 256-point block, each block
// classified the first time a text meets it.
const ZERO_WIDTH = /[\p{Mn}\p{Me}\p{Cf}\p{Default_Ignorable_Code_Point}\p{Emoji_Modifier}]/u;
const FIRST_MARK = 0x300;
const ZWJ = 0x200d;
const blocks = new Uint8Array(256);
const zeroWidth = new Uint8Array(0x10000);
function drawsNothing(code: number): boolean {
  if (code > 0xffff) return ZERO_WIDTH.test(String.fromCodePoint(code));
  const block = code >> 8;
  if (!blocks[block]) {
    for (let c = block << 8, end = c + 256; c < end; c += 1) {
      // A lone surrogate half tells nothing here: pairs are read whole.
      if (c < 0xd800 || c > 0xdfff) zeroWidth[c] = ZERO_WIDTH.test(String.fromCharCode(c)) ? 1 : 0;
    }
    blocks[block] = 1;
  }
  return zeroWidth[code] === 1;
}

const isRegionalIndicator = (code: number) => code >= 0x1f1e6 && code <= 0x1f1ff;

/**
 * The first `limit` drawn characters of `value`, and whether it goes on.
 * Marks, joiners and the other parts of one drawn character are counted
 * with it, never as characters of their own, so a pointed Hebrew text or a
 * text of emoji sequences fills the card's lines as a plain one does; the
 * cut falls between drawn characters, never inside one.
 */
export function cardText(value: string, limit = CARD_TEXT_LIMIT): { text: string; cut: boolean } {
  if (value.length <= limit) return { text: value, cut: false };
  let drawn = 0;
  let joined = false;
  let flagHalf = false;
  for (let i = 0; i < value.length; ) {
    const code = value.codePointAt(i)!;
    const size = code > 0xffff ? 2 : 1;
    let counts = code < FIRST_MARK || !drawsNothing(code);
    if (joined) counts = false;
    // Two regional indicators draw one flag.
    if (isRegionalIndicator(code)) {
      if (flagHalf) counts = false;
      flagHalf = !flagHalf;
    } else {
      flagHalf = false;
    }
    joined = code === ZWJ;
    if (counts) {
      if (drawn === limit) return { text: value.slice(0, i), cut: true };
      drawn += 1;
    }
    i += size;
  }
  return { text: value, cut: false };
}

const LEADING_BLANK_LINES = /^(?:[ \t\r\f\v]*\n)+/;
const BLANK_LINES = /\n(?:[ \t\r\f\v]*\n)+/g;

/**
 * A text without its blank lines: a card has four lines, and a paragraph
 * break would spend one of them on nothing.
 */
export function withoutBlankLines(text: string): string {
  return text.replace(LEADING_BLANK_LINES, '').replace(BLANK_LINES, '\n');
}

/**
 * What a card shows of a text: its drawn start without blank lines, ending in an ellipsis when
 * the text goes on (`partial`: the list holds only its start). The box's own
 * clamp draws the ellipsis when the start fills its lines; the one added
 * here shows when it does not (a text of marks, a cut that fell short).
 */
export function shownText(value: string, limit: number, partial = false): string {
  const { text, cut } = cardText(withoutBlankLines(value), limit);
  return cut || partial ? `${text}\u2026` : text;
}

const numberFormats = new Map<string, Intl.NumberFormat>();
/** `n` with its digits grouped as the interface language groups them (62,914,560). */
export function groupedNumber(n: number, language: string): string {
  let format = numberFormats.get(language);
  if (!format) {
    try {
      format = new Intl.NumberFormat(language);
    } catch {
      format = new Intl.NumberFormat('en-US');
    }
    numberFormats.set(language, format);
  }
  return format.format(n);
}

// Left-to-right isolates: "60 MB" inside a Hebrew sentence must not read "MB 60".
const ltr = (text: string) => `\u2066${text}\u2069`;

/**
 * The sizes a cut text's card gives, a character counted as a byte of text:
 * what the row kept and the whole copy ("48 MB" of "60 MB"), each isolated
 * to read left to right inside a sentence of either direction.
 */
export function keptSizes(kept: number | null | undefined, whole: number): { kept: string; whole: string } {
  return { kept: ltr(fileSizeText(Math.min(kept ?? 0, whole))), whole: ltr(fileSizeText(whole)) };
}

// Spaces that collapsing would change: at the start of a line, two or more
// together, tabs and the other breaks.
const KEPT_SPACES = /(?:^|\n) | {2}|[\t\r\f\v]/;

/**
 * Whether a card's text looks different with its spaces collapsed (line
 * breaks kept). A single space inside a line, or one at its end, which
 * kept spaces leave hanging there, shows the same either way.
 */
export function showsKeptSpaces(text: string): boolean {
  return KEPT_SPACES.test(text);
}

// The narrowest glyphs of the card's 14 px text ('i', 'l', '.' of the
// interface's sans fonts) are some 3 px wide.
const NARROWEST_GLYPH_PX = 3;

/**
 * The most characters `lines` lines of a box `width` px wide can hold: what
 * a card needs to lay out of a text to look the same as with all of it.
 * Laid out, text costs by its length (five cards of 200-1000 characters took
 * 4-7 ms of each keystroke's layout).
 */
export function cardTextChars(width: number, lines: number): number {
  if (!(width > 0)) return CARD_TEXT_LIMIT;
  return Math.min(CARD_TEXT_LIMIT, lines * Math.ceil(width / NARROWEST_GLYPH_PX));
}
