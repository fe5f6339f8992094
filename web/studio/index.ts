// The studio, for the rest of the front end: its window, loaded when shown.
export const loadPreferenceLayout = async () => (await import('./PreferenceLayout')).PreferenceLayout;
