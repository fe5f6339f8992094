// The support view: the maker's support page in a sandboxed frame under the
// studio's page header, with an error state when it does not load in time.
import { useEffect, useState } from 'react';
import { Button, Card, Result, Spin } from 'antd';
import { useTranslation } from 'react-i18next';
import { PageHeader } from '../shell/components/blocks';
import { SUPPORT_FRAME_SANDBOX, SUPPORT_PAGE_URL, supportLoadLimitMs, warmSupportPage } from './support';

type LoadState = 'loading' | 'loaded' | 'failed';

export function Support() {
  const { t } = useTranslation();
  const [state, setState] = useState<LoadState>('loading');
  // A new attempt mounts a new frame.
  const [attempt, setAttempt] = useState(0);

  useEffect(() => warmSupportPage(document, SUPPORT_PAGE_URL), []);

  useEffect(() => {
    if (state !== 'loading') return;
    const timer = setTimeout(() => setState('failed'), supportLoadLimitMs());
    return () => clearTimeout(timer);
  }, [state, attempt]);

  const retry = () => {
    setState('loading');
    setAttempt((n) => n + 1);
  };

  return (
    <div className="result-content" data-page="support">
      <PageHeader
        title={t('support.title')}
        description={t('support.description')}
        breadcrumbItems={[
          { key: 'workspace', label: t('workspace.header.workspace.title') },
          { key: 'support', label: t('support.title') },
        ]}
      />
      <Card className="support-container mb-6" style={{ minHeight: 'calc(100vh - 180px)' }}>
        {state === 'loading' && (
          <div
            className="support-loading"
            style={{ padding: 20, height: '100%', display: 'flex', flexDirection: 'column', gap: 12, alignItems: 'center', justifyContent: 'center' }}
          >
            <Spin size="large" />
            <span style={{ color: 'var(--ant-color-primary)' }}>{t('support.loading')}</span>
          </div>
        )}
        {state === 'failed' ? (
          <Result
            className="support-error"
            status="warning"
            title={t('support.load_failed')}
            extra={
              <Button type="primary" className="support-retry" onClick={retry}>
                {t('support.retry')}
              </Button>
            }
          />
        ) : (
          <iframe
            key={attempt}
            className="support-frame"
            src={SUPPORT_PAGE_URL}
            title="Support"
            sandbox={SUPPORT_FRAME_SANDBOX}
            referrerPolicy="no-referrer"
            onLoad={() => setState((s) => (s === 'loading' ? 'loaded' : s))}
            // A page without a background of its own reads as on the web, in both themes.
            style={{ width: '100%', border: 'none', height: 'calc(100vh - 230px)', display: 'block', background: '#ffffff' }}
          />
        )}
      </Card>
    </div>
  );
}
