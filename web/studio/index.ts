// The studio, for the rest of the front end: its window, loaded when shown.
import { loadAccountScreens } from '../account';

export const loadPreferenceLayout = async () => {
  // The account's screens, which the layout awaits, load beside it rather than after it.
  const [layout] = await Promise.all([import('./PreferenceLayout'), loadAccountScreens()]);
  return layout.PreferenceLayout;
};
