// Stand-in for the account side until it is built: what start-up needs of
// it, the restored sign-in and the local "api_responses" entry.
import { proxy, useSnapshot } from 'valtio';
import { emit } from '../../platform/core';
import { APP_EVENTS } from '../common/constants';
import { logger } from '../common/logger';

const API_RESPONSES_KEY = 'api_responses';

export function initAuthFromStorage(): void {
  try {
    const token = localStorage.getItem('auth_token');
    const user = localStorage.getItem('auth_user');
    if (!token || !user) return;
    try {
      JSON.parse(user);
    } catch (e) {
      for (const k of ['auth_token', 'auth_user', 'auth_credentials']) localStorage.removeItem(k);
      logger.error('Error initializing auth from localStorage:', e);
      return;
    }
    void emit(APP_EVENTS.AUTH_CHANGED, { isAuthenticated: true }).catch(() => {});
  } catch {
    // Never fails.
  }
}

export function startTokenRefreshCheck(): void {}

export async function initializeApiResponsesStore(): Promise<void> {
  try {
    if (localStorage.getItem(API_RESPONSES_KEY) !== null) return;
    localStorage.setItem(API_RESPONSES_KEY, JSON.stringify({ responses: {}, lastUpdated: Date.now() }));
    logger.info('Initialized API responses store');
  } catch (e) {
    logger.error('Failed to initialize API responses store', e);
    throw e;
  }
}

export async function ensureApiResponsesTable(): Promise<void> {
  try {
    if (localStorage.getItem(API_RESPONSES_KEY) === null) await initializeApiResponsesStore();
  } catch (e) {
    logger.error('Failed to ensure API responses table exists', e);
    throw e;
  }
}

// The window's sign-in state, signed out until the account side lands.
export interface AuthState {
  isAuthenticated: boolean;
  userInfo: { id?: string; username?: string; email?: string; displayName?: string } | null;
}

export const authStore = proxy<AuthState>({ isAuthenticated: false, userInfo: null });

export function useAuth(): AuthState {
  return useSnapshot(authStore) as AuthState;
}
