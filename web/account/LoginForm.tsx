// The user name and password form of the login screen.
import { App, Button } from 'antd';
import { useEffect, useState, type FormEvent } from 'react';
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

type FieldName = keyof Fields;

// Only an empty field is missing: blanks count as typed.
export const missingFields = (fields: Fields): Record<FieldName, boolean> => ({
  username: fields.username === '',
  password: fields.password === '',
});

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

/**
 * The form is of plain elements around the kit's inputs and button: the
 * kit's form and grid cost the studio's first frame some 70 ms of styles.
 * A field's message shows once it was checked: at a submission, or as it is
 * edited afterwards or before.
 */
export function LoginForm({ onStatusChange, onErrorMessage, username: lastUsername, onUsername }: LoginFormProps) {
  const { t } = useTranslation();
  const { message } = App.useApp();
  const { isAuthenticated } = useSnapshot(authStore);
  const [submitting, setSubmitting] = useState(false);
  const [succeeded, setSucceeded] = useState(false);
  const [fields, setFields] = useState<Fields>({ username: lastUsername ?? '', password: '' });
  const [shownMissing, setShownMissing] = useState<Partial<Record<FieldName, boolean>>>({});

  useEffect(() => {
    if (!authStore.isAuthenticated) adoptStoredSession();
  }, []);

  if (isAuthenticated) return null;

  const edit = (name: FieldName, value: string) => {
    setFields((f) => ({ ...f, [name]: value }));
    setShownMissing((m) => ({ ...m, [name]: value === '' }));
  };

  const onSubmit = (e: FormEvent) => {
    e.preventDefault();
    const missing = missingFields(fields);
    setShownMissing(missing);
    if (!missing.username && !missing.password) void submit(fields);
  };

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

  const explain = (name: FieldName, text: string) =>
    shownMissing[name] ? (
      <div className="auth-login-explain" role="alert">
        {text}
      </div>
    ) : null;

  const itemClass = (name: FieldName) => (shownMissing[name] ? 'auth-login-item auth-login-item-error' : 'auth-login-item');

  return (
    <form id="login" name="login" autoComplete="off" className="auth-login-form" onSubmit={onSubmit} noValidate>
      <div className={itemClass('username')}>
        <TextInput
          id="login_username"
          size="large"
          prefix={<Icon name="i-lucide:user" size={16} />}
          placeholder={t('auth.username')}
          status={shownMissing.username ? 'error' : undefined}
          value={fields.username}
          onChange={(e) => edit('username', e.target.value)}
        />
        {explain('username', t('auth.username_required'))}
      </div>
      <div className={itemClass('password')}>
        <PasswordInput
          id="login_password"
          size="large"
          prefix={<Icon name="i-lucide:lock" size={16} />}
          placeholder={t('auth.password')}
          autoComplete="current-password"
          status={shownMissing.password ? 'error' : undefined}
          value={fields.password}
          onChange={(e) => edit('password', e.target.value)}
        />
        {explain('password', t('auth.password_required'))}
      </div>
      <div className="auth-login-item mb-0">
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
      </div>
    </form>
  );
}
