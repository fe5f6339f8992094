// The user name and password form of the login screen.
import { App, Button, Form } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { emit } from '../platform/core';
import { APP_EVENTS } from '../shell/common/constants';
import { Icon } from '../shell/components/Icon';
import { logger } from '../shell/common/logger';
import { announceLogin, announceLoginFailure, performLogin, tellNoRelogin } from './login';
import { authStore, deleteStoredCredentials, TOKEN_KEY, USER_KEY } from './session';
import { PasswordInput, TextInput } from '../shell/components/TextBox';

// Long enough to be read after the login screen has faded out.
const RELOGIN_NOTICE_SECONDS = 10;

export interface LoginFormProps {
  onStatusChange?: (status: 'loading' | 'success' | 'error') => void;
  onErrorMessage?: (message: string) => void;
  // The user name of the last try, kept for the next one.
  username?: string;
  onUsername?: (username: string) => void;
}

interface Fields {
  username: string;
  password: string;
}

// A session another start already stored signs this window in at once.
function adoptStoredSession() {
  logger.debug('Auth component mounted, checking for existing auth data');
  const token = localStorage.getItem(TOKEN_KEY);
  const user = localStorage.getItem(USER_KEY);
  if (!token || !user) return;
  try {
    const parsed = JSON.parse(user);
    if (!parsed || typeof parsed !== 'object') throw new Error('the stored user record is not an object');
    authStore.userInfo = parsed;
    authStore.isAuthenticated = true;
    void emit(APP_EVENTS.AUTH_CHANGED, { isAuthenticated: true }).catch(() => {});
    console.log('Auth initialized from localStorage in component', { userId: parsed.id });
  } catch (e) {
    console.error('Error initializing auth from localStorage:', e);
    localStorage.removeItem(TOKEN_KEY);
    localStorage.removeItem(USER_KEY);
    void deleteStoredCredentials().catch(() => {});
  }
}

// A notice as wide as the window allows, wrapping instead of running past it.
const wrapping = (text: string) => (
  <span style={{ display: 'inline-block', maxWidth: 'min(560px, calc(100vw - 64px))', whiteSpace: 'normal', textAlign: 'start' }}>
    {text}
  </span>
);

export function LoginForm({ onStatusChange, onErrorMessage, username: lastUsername, onUsername }: LoginFormProps) {
  const { t } = useTranslation();
  const { message } = App.useApp();
  const { isAuthenticated } = useSnapshot(authStore);
  const [submitting, setSubmitting] = useState(false);
  const [succeeded, setSucceeded] = useState(false);

  useEffect(() => {
    if (!authStore.isAuthenticated) adoptStoredSession();
  }, []);

  if (isAuthenticated) return null;

  const submit = async ({ username, password }: Fields) => {
    if (submitting) return;
    setSubmitting(true);
    onUsername?.(username);
    onStatusChange?.('loading');
    const outcome = await performLogin(username, password);
    setSubmitting(false);
    if (outcome.ok) {
      setSucceeded(true);
      onStatusChange?.('success');
      void message.success(t('auth.login_successful'));
      if (tellNoRelogin(outcome)) void message.warning(wrapping(t('auth.relogin_not_kept')), RELOGIN_NOTICE_SECONDS);
      announceLogin();
      return;
    }
    onStatusChange?.('error');
    const detail = outcome.error instanceof Error ? outcome.error.message : t('auth.login_failed');
    onErrorMessage?.(detail);
    announceLoginFailure(detail);
    void message.error(t('auth.login_failed'));
  };

  return (
    <Form<Fields>
      name="login"
      layout="vertical"
      onFinish={submit}
      autoComplete="off"
      className="auth-login-form"
      initialValues={{ username: lastUsername ?? '' }}
    >
      <Form.Item name="username" rules={[{ required: true, message: t('auth.username_required') }]}>
        <TextInput size="large" prefix={<Icon name="i-lucide:user" size={16} />} placeholder={t('auth.username')} />
      </Form.Item>
      <Form.Item name="password" rules={[{ required: true, message: t('auth.password_required') }]}>
        <PasswordInput
          size="large"
          prefix={<Icon name="i-lucide:lock" size={16} />}
          placeholder={t('auth.password')}
          autoComplete="current-password"
        />
      </Form.Item>
      <Form.Item className="mb-0">
        <Button
          type="primary"
          htmlType="submit"
          size="large"
          block
          loading={submitting && !succeeded}
          icon={succeeded ? <Icon name="i-lucide:check" size={16} /> : undefined}
          style={succeeded ? { background: '#52c41a', borderColor: '#52c41a' } : undefined}
        >
          {succeeded ? t('auth.login_successful') : t('auth.login_button')}
        </Button>
      </Form.Item>
    </Form>
  );
}
