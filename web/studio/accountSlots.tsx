// Where the account side plugs into the studio: the header's support button
// and user menu, the login screen over the window, the favourite AI service
// row of the general page, and the window's sign-in state. Until it lands
// these are empty and the window counts as signed out.
import type { ComponentType } from 'react';

export { useAuth } from '../shell/stubs/account';

/** Drawn at the end of the header row, the support button first. */
export const HEADER_CONTROLS: ReadonlyArray<ComponentType> = [];

/** Covers the whole window while signed out; none yet. */
export const AuthOverlay: ComponentType | null = null;

/** The favourite AI service row; its section is left out while there is none. */
export const AIServiceSettings: ComponentType | null = null;
