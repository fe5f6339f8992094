// Where the account side plugs into the studio: the header's support button
// and user menu, the login screen over the window, the favourite AI service
// row of the general page, and the window's sign-in state.
import type { ComponentType } from 'react';
import { SupportButton } from '../account/SupportButton';
import { UserMenu } from '../account/UserMenu';
import { LogoutButton } from '../account/LogoutButton';
import { AuthOverlay as LoginScreen } from '../account/AuthOverlay';
import { AIServiceSettings as FavouriteService } from '../account/AIServiceSettings';

export { useAuth } from '../account/useAuth';

/** Drawn at the end of the header row, the support button first. */
export const HEADER_CONTROLS: ReadonlyArray<ComponentType> = [SupportButton, UserMenu];

/** Stands in for the header controls when one of them cannot be shown: Logout stays reachable. */
export const HeaderFallback: ComponentType = LogoutButton;

/** Covers the whole window while signed out. */
export const AuthOverlay: ComponentType | null = LoginScreen;

/** The favourite AI service row of the general page. */
export const AIServiceSettings: ComponentType | null = FavouriteService;
