// A plain Logout button: the way out that stays when the user menu cannot be shown.
import { Button } from 'antd';
import { useTranslation } from 'react-i18next';
import { Icon } from '../shell/components/Icon';
import { useAuth } from './useAuth';

export function LogoutButton() {
  const { t } = useTranslation();
  const { isAuthenticated, logout } = useAuth();
  if (!isAuthenticated) return null;
  return (
    <Button data-testid="fault-logout" icon={<Icon name="i-lucide:log-out" size={16} />} onClick={() => void logout()}>
      {t('user.actions.logout')}
    </Button>
  );
}
