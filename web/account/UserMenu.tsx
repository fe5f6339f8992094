// The header's user menu: who is signed in and Logout, or a Login button
// that opens the maker's login page while the window is signed out.
import { Button, Dropdown, type MenuProps } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '../shell/components/Icon';
import { loginPageUrl } from './addresses';
import { useAuth } from './useAuth';

export function UserMenu() {
  const { t } = useTranslation();
  const { isAuthenticated, userInfo, logout } = useAuth();
  const [open, setOpen] = useState(false);

  if (!isAuthenticated) {
    return (
      <div className="user-auth-header">
        <Button
          type="primary"
          ghost
          icon={<Icon name="i-lucide:user" size={16} />}
          style={{ borderRadius: 8, boxShadow: '0 2px 4px rgba(0,0,0,0.05)' }}
          onClick={() => window.open(loginPageUrl(), '_blank')}
        >
          {t('user.actions.login')}
        </Button>
      </div>
    );
  }

  const items: MenuProps['items'] = [
    {
      key: 'user-info',
      disabled: true,
      style: { cursor: 'default', padding: 0 },
      label: (
        // The entry is inert, not faded: its own colours override the kit's disabled grey.
        <div className="user-info-block" style={{ padding: 16, borderBottom: '1px solid var(--ant-color-split)' }}>
          <strong className="block text-16 font-600" dir="auto" style={{ color: 'var(--ant-color-text)' }}>
            {userInfo?.displayName || t('user.labels.defaultUserName')}
          </strong>
          <div className="user-info-email mt-4" dir="auto" style={{ color: 'var(--ant-color-text-secondary)' }}>
            {userInfo?.email || ''}
          </div>
        </div>
      ),
    },
    {
      key: 'logout',
      style: { padding: 8 },
      label: (
        <span className="inline-flex items-center">
          <Icon name="i-lucide:log-out" size={16} style={{ margin: '0 8px' }} />
          {t('user.actions.logout')}
        </span>
      ),
    },
  ];

  return (
    <div className="user-auth-header">
      <Dropdown
        open={open}
        onOpenChange={(next, info) => {
          if (info.source === 'trigger') setOpen(next);
        }}
        trigger={['click']}
        placement="bottomRight"
        arrow={{ pointAtCenter: true }}
        menu={{
          items,
          onClick: ({ key }) => {
            if (key !== 'logout') return;
            setOpen(false);
            void logout();
          },
        }}
      >
        <Button
          type="text"
          className="user-profile-button hover:bg-[var(--ant-color-fill-secondary)]"
          aria-label={t('user.labels.profile')}
          style={{ height: 40, padding: '4px 12px', borderRadius: 20, color: 'var(--ant-color-text-secondary)' }}
        >
          <span className="inline-flex items-center gap-8">
            <span
              className="inline-flex items-center justify-center rounded-full"
              style={{ width: 32, height: 32, background: '#1890ff', color: '#fff' }}
            >
              <Icon name="i-lucide:user" size={18} />
            </span>
            <Icon
              name="i-lucide:chevron-down"
              size={12}
              style={{ color: 'var(--ant-color-text-secondary)', transition: 'transform 0.3s', transform: open ? 'rotate(180deg)' : 'none' }}
            />
          </span>
        </Button>
      </Dropdown>
    </div>
  );
}
