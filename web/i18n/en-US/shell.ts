// Texts shared by every window.
import type { Texts } from '../texts';

export default {
  common: { confirm: 'Confirm', cancel: 'Cancel', save: 'Save', close: 'Close' },
} satisfies Texts;
