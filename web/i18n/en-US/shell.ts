// Texts shared by every window.
import type { Texts } from '../texts';

export default {
  common: { confirm: 'Confirm', cancel: 'Cancel', save: 'Save', close: 'Close' },
  fault: {
    title: 'Something went wrong here',
    hint: 'This part of the window could not be shown. The rest still works.',
    retry: 'Try again',
    reload: 'Reload the window',
  },
} satisfies Texts;
