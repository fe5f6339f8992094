// The studio's full-window login screen: shown while this window is signed
// out, it fades out once the user is signed in and tells every window.
import { Button, ConfigProvider, Divider, theme as kitTheme } from 'antd';
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { emit } from '../platform/core';
import { open as openExternal } from '../platform/shell';
import { APP_EVENTS, linkedinGroupUrl, websiteUrl } from '../shell/common/constants';
import { useAppEvent } from '../shell/hooks/events';
import { Icon } from '../shell/components/Icon';
import { globalStore } from '../shell/stores/stores';
import { forgotPasswordPageUrl, registerPageUrl } from './addresses';
import { AUTH_OVERLAY_CSS } from './authOverlayStyle';
import { LoginForm } from './LoginForm';
import { authStore } from './session';

export const FADE_MS = 300;
export const SUCCESS_ANNOUNCE_MS = 2300;

const trace = (...a: unknown[]) => console.log('AuthOverlay: ', ...a);

function announceHidden(rule: string) {
  trace('announcing auth-overlay-hidden', { rule });
  void emit(APP_EVENTS.AUTH_OVERLAY_HIDDEN, { completed: true });
}

function StatusPanel(props: { kind: 'success' | 'error'; icon: string; color: string; title: string; children: ReactNode }) {
  return (
    <div className={`auth-status-indicator auth-${props.kind}-indicator`}>
      <Icon name={props.icon} size={48} color={props.color} />
      <div className="auth-status-title" style={{ color: props.color }}>
        {props.title}
      </div>
      {props.children}
    </div>
  );
}

export function AuthOverlay() {
  const { t } = useTranslation();
  const { isAuthenticated } = useSnapshot(authStore);
  const { isDark } = useSnapshot(globalStore).appearance;
  const [visible, setVisible] = useState(() => !authStore.isAuthenticated);
  const [fading, setFading] = useState(false);
  const [status, setShownStatus] = useState('idle');
  const [errorMessage, setErrorMessage] = useState<string | null>(null);
  // "Try again" comes back to the form with the user name typed before.
  const [username, setUsername] = useState('');
  const visibleRef = useRef(visible);
  visibleRef.current = visible;
  const hiding = useRef(false);

  useEffect(() => trace('mounted'), []);

  // A login's last steps (the keyring write, its announcement) can end after
  // the screen is gone; they must not leave their panel for the next showing.
  const setStatus = useCallback((next: string) => {
    if (visibleRef.current) setShownStatus(next);
  }, []);
  const show = useCallback((shown: boolean) => {
    if (shown && !visibleRef.current) {
      setShownStatus('idle');
      setErrorMessage(null);
    }
    setVisible(shown);
  }, []);

  // Once started, a hide always runs to its end.
  const startHide = useCallback((rule: string) => {
    if (hiding.current) return;
    hiding.current = true;
    setFading(true);
    setTimeout(() => {
      hiding.current = false;
      setVisible(false);
      setFading(false);
      setShownStatus('idle');
      announceHidden(rule);
    }, FADE_MS);
  }, []);

  useEffect(() => {
    trace('sign-in state or visibility changed', { isAuthenticated, visible });
    if (isAuthenticated && visible) startHide('signed in');
    else if (!hiding.current) show(!isAuthenticated);
  }, [isAuthenticated, visible, startHide, show]);

  useAppEvent(APP_EVENTS.AUTH_CHANGED, (m) => {
    const signedIn = !!m.payload?.isAuthenticated;
    trace('auth-changed', { isAuthenticated: signedIn });
    if (signedIn && visibleRef.current) startHide('auth-changed');
    else if (!hiding.current) show(!signedIn);
  });

  useAppEvent(APP_EVENTS.AUTH_STATUS, (m) => {
    trace('auth:status', m.payload);
    setStatus(String(m.payload?.status ?? ''));
    if (m.payload?.message) setErrorMessage(m.payload.message);
  });

  useEffect(() => {
    if (status !== 'success') return;
    const timer = setTimeout(() => announceHidden('success panel'), SUCCESS_ANNOUNCE_MS);
    return () => clearTimeout(timer);
  }, [status]);

  if (!visible) return null;

  const open = (url: string) => void openExternal(url);
  let formArea;
  if (status === 'idle' || status === 'loading') {
    formArea = (
      <LoginForm onStatusChange={setStatus} onErrorMessage={setErrorMessage} username={username} onUsername={setUsername} />
    );
  } else if (status === 'success') {
    formArea = (
      <StatusPanel kind="success" icon="i-lucide:circle-check" color="#52c41a" title={t('auth.login_successful')}>
        <div className="auth-status-text">{t('auth.redirecting')}</div>
      </StatusPanel>
    );
  } else {
    formArea = (
      <StatusPanel kind="error" icon="i-lucide:circle-x" color="#ff4d4f" title={t('auth.login_failed')}>
        <div className="auth-status-text" dir="auto">
          {errorMessage || t('auth.please_try_again')}
        </div>
        <Button className="mt-16" onClick={() => setStatus('idle')}>
          {t('auth.try_again')}
        </Button>
      </StatusPanel>
    );
  }

  return (
    <ConfigProvider
      theme={{
        algorithm: isDark ? kitTheme.darkAlgorithm : kitTheme.defaultAlgorithm,
        token: { borderRadius: 12, boxShadow: '0 12px 24px rgba(0, 0, 0, 0.12)', colorPrimary: '#1a73e8' },
      }}
    >
      <style>{AUTH_OVERLAY_CSS}</style>
      <div className={`auth-overlay${isDark ? ' auth-dark' : ''}${fading ? ' fade-out' : ''}`}>
        <div className="auth-card">
          <div className="auth-overlay-content">
            <div className="auth-brand">
              <div className="auth-brand-container">
                <img className="auth-logo" src="/logo.png" alt="Tervox AI Studio" />
                <h3 className="auth-title">{t('auth.title')}</h3>
                <div className="auth-slogan">{t('auth.slogan')}</div>
              </div>
            </div>
            <div className="auth-form-container">{formArea}</div>
            <div className="auth-footer">
              <Divider plain className="auth-divider">
                <span className="auth-status-text">{t('auth.or')}</span>
              </Divider>
              <div className="auth-links">
                <Button type="link" onClick={() => open(registerPageUrl())}>
                  {t('auth.register_account')}
                </Button>
                <Button type="link" onClick={() => open(forgotPasswordPageUrl())}>
                  {t('auth.forgot_password')}
                </Button>
              </div>
              <div className="auth-social">
                <Button type="text" aria-label="website" onClick={() => open(websiteUrl)}>
                  <Icon name="i-lucide:globe" size={20} color="#9a9a9a" />
                </Button>
                <Button type="text" aria-label="LinkedIn" onClick={() => open(linkedinGroupUrl)}>
                  <Icon name="i-lucide:linkedin" size={20} color="#9a9a9a" />
                </Button>
              </div>
            </div>
          </div>
        </div>
      </div>
    </ConfigProvider>
  );
}
