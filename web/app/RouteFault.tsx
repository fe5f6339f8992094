// What a window shows when its page cannot be shown at all: the fault, a
// reload and, while signed in, Logout.
import { useEffect } from 'react';
import { useRouteError } from 'react-router-dom';
import { Button } from 'antd';
import { useTranslation } from 'react-i18next';
import { LogoutButton } from '../account';
import { FaultNotice, reportFault } from '../shell/components/ErrorBoundary';

export function RouteFault() {
  const fault = useRouteError();
  const { t } = useTranslation();
  useEffect(() => reportFault('The page', fault), [fault]);
  return (
    <div className="h-screen flex items-center justify-center" style={{ background: 'var(--ant-color-bg-layout)' }}>
      <FaultNotice>
        <Button type="primary" data-testid="fault-reload" onClick={() => location.reload()}>
          {t('fault.reload')}
        </Button>
        <LogoutButton />
      </FaultNotice>
    </div>
  );
}
