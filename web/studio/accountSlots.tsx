// Where the account side plugs into the studio: the header's support button
// and user menu, the login screen over the window, the favourite AI service
// row of the general page, and the window's sign-in state.
import type { ComponentType } from 'react';
import { LogoutButton, loadAccountScreens } from '../account';

// Loaded before the window's first render: the login screen never comes late.
const { AIServiceSettings: FavouriteService, AuthOverlay: LoginScreen, SupportButton, UserMenu } = await loadAccountScreens();

export { useAuth } from '../account';

/** Drawn at the end of the header row, the support button first. */
export const HEADER_CONTROLS: ReadonlyArray<ComponentType> = [SupportButton, UserMenu];

/** What stands in for a header control that cannot be shown: for the user menu, Logout, so it stays reachable. */
export const headerFallback = (Control: ComponentType): ComponentType | null => (Control === UserMenu ? LogoutButton : null);

/** Covers the whole window while signed out. */
export const AuthOverlay: ComponentType | null = LoginScreen;

/** The favourite AI service row of the general page. */
export const AIServiceSettings: ComponentType | null = FavouriteService;
