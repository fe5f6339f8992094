// Text direction follows the stored language: Hebrew is right to left.
import { createContext, useContext, useEffect, useState, type ReactNode } from 'react';
import { useSnapshot } from 'valtio';
import { LANGUAGES } from '../common/constants';
import { globalStore } from '../stores/stores';

export type Direction = 'ltr' | 'rtl';

export const DirectionContext = createContext<{ direction: Direction }>({ direction: 'ltr' });

export const useDirection = () => useContext(DirectionContext);

export function directionFor(language: unknown): Direction {
  return language === LANGUAGES.HE_IL ? 'rtl' : 'ltr';
}

/**
 * The `dir` of a box the user types into: the content's own direction, or,
 * while the box is empty, the interface's, so that the placeholder starts at
 * the start side ("auto" alone would set an empty box left to right).
 */
export function textBoxDir(value: string, direction: Direction): Direction | 'auto' {
  return value ? 'auto' : direction;
}

/** The screen side of a line's start or end: Back points to the start, Next to the end. */
export function sideOf(edge: 'start' | 'end', direction: Direction): 'left' | 'right' {
  return (edge === 'start') === (direction === 'ltr') ? 'left' : 'right';
}

export function DirectionProvider({ children }: { children?: ReactNode }) {
  const { language } = useSnapshot(globalStore).appearance;
  const [direction, setDirection] = useState<Direction>('ltr');
  useEffect(() => setDirection(directionFor(language)), [language]);
  return <DirectionContext.Provider value={{ direction }}>{children}</DirectionContext.Provider>;
}

export function DocumentDirection() {
  const { direction } = useDirection();
  const { language } = useSnapshot(globalStore).appearance;
  useEffect(() => {
    document.documentElement.dir = direction;
    document.body.dir = direction;
  }, [direction]);
  // Screen readers and fonts need the language actually shown.
  useEffect(() => {
    if (typeof language === 'string' && (Object.values(LANGUAGES) as string[]).includes(language)) {
      document.documentElement.lang = language;
    }
  }, [language]);
  return null;
}
