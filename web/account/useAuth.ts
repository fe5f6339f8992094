// The window's sign-in state for components, and sign-out with its message.
import { App } from 'antd';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { authStore, signOutEverywhere, type AuthUser } from './session';

export function useAuth(): { isAuthenticated: boolean; userInfo: AuthUser | null; logout: () => Promise<void> } {
  const { isAuthenticated, userInfo } = useSnapshot(authStore);
  const { message } = App.useApp();
  const { t } = useTranslation();
  const logout = useCallback(async () => {
    if (await signOutEverywhere()) void message.success(t('auth.logout_successful'));
    else void message.error(t('auth.logout_failed'));
  }, [message, t]);
  return { isAuthenticated, userInfo: userInfo as AuthUser | null, logout };
}
