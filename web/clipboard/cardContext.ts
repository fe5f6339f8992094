// What every card of the list needs of the page around it, read once by the
// list: a card mounts for each keystroke's results, and hooks of its own for
// the translations, the message service, the direction and the settings
// would each be set up again for every card.
import { createContext, useContext } from 'react';
import type { TFunction } from 'i18next';
import type { MessageInstance } from 'antd/es/message/interface';
import type { Direction } from '../shell/theme/direction';

export type TextArg = number | string | Readonly<Record<string, string | number>>;

export interface CardContextValue {
  t: TFunction;
  /** `t` of a key, with `{0}` set to `arg` or the named values of `arg`, looked up once per language. */
  text: (key: string, arg?: TextArg) => string;
  language: string;
  message: MessageInstance;
  direction: Direction;
  /** Keys of the header buttons, in their order. */
  buttons: readonly string[];
  /** The characters of a text that a card lays out, for the list's width. */
  textChars: number;
}

// Past this many texts (sizes of many lengths) the cache starts afresh.
const MAX_TEXTS = 500;

/** The texts of `t`, each looked up once: every card shows the same few labels. */
export function cachedTexts(t: (key: string, options?: Record<string, unknown>) => string): CardContextValue['text'] {
  const texts = new Map<string, string>();
  return (key, arg) => {
    const named = typeof arg === 'object';
    const id = arg === undefined ? key : `${key}\u0000${named ? JSON.stringify(arg) : arg}`;
    let found = texts.get(id);
    if (found === undefined) {
      if (texts.size >= MAX_TEXTS) texts.clear();
      found = arg === undefined ? t(key) : t(key, named ? arg : { 0: arg });
      texts.set(id, found);
    }
    return found;
  };
}

export const CardContext = createContext<CardContextValue | null>(null);

export function useCardContext(): CardContextValue {
  const value = useContext(CardContext);
  if (!value) throw new Error('an entry card needs the list around it');
  return value;
}
