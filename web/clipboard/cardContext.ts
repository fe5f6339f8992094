// What every card of the list needs of the page around it, read once by the
// list: a card mounts for each keystroke's results, and hooks of its own for
// the translations, the message service, the direction and the settings
// would each be set up again for every card.
import { createContext, useContext } from 'react';
import type { TFunction } from 'i18next';
import type { MessageInstance } from 'antd/es/message/interface';
import type { Direction } from '../shell/theme/direction';

export interface CardContextValue {
  t: TFunction;
  language: string;
  message: MessageInstance;
  direction: Direction;
  /** Keys of the header buttons, in their order. */
  buttons: readonly string[];
}

export const CardContext = createContext<CardContextValue | null>(null);

export function useCardContext(): CardContextValue {
  const value = useContext(CardContext);
  if (!value) throw new Error('an entry card needs the list around it');
  return value;
}
