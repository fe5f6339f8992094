// The system's locale, as the locale plugin reads it.
import { LOCALE_COMMANDS } from './commands';
import { invoke } from './core';

/** The system's locale tag, for example "he-IL". */
export const getLocale = () => invoke(LOCALE_COMMANDS.GET_LOCALE);
