// Keeps a component that throws from taking the whole window with it: the
// part shows its fallback, the fault goes to the native log once, and the
// rest of the window goes on working.
import { Component, type ErrorInfo, type ReactNode } from 'react';
import { Button } from 'antd';
import { useTranslation } from 'react-i18next';
import { error as nativeLogError } from '../../platform/log';
import { rejectionMessage } from '../common/logger';

export function reportFault(where: string, fault: unknown): void {
  nativeLogError(`${where} could not be shown: ${rejectionMessage(fault)}`).catch(() => {});
}

interface Props {
  /** Names the part in the log. */
  where: string;
  fallback: (retry: () => void) => ReactNode;
  children?: ReactNode;
}

export class ErrorBoundary extends Component<Props, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(fault: unknown, _info: ErrorInfo) {
    reportFault(this.props.where, fault);
  }

  render() {
    return this.state.failed ? this.props.fallback(() => this.setState({ failed: false })) : this.props.children;
  }
}

/** What a part that could not be shown says in its place, with the ways out it is given. */
export function FaultNotice({ retry, children }: { retry?: () => void; children?: ReactNode }) {
  const { t } = useTranslation();
  return (
    <div role="alert" data-testid="fault-notice" className="flex flex-col items-center gap-12 p-24 text-center">
      <strong className="text-16">{t('fault.title')}</strong>
      <span className="opacity-65">{t('fault.hint')}</span>
      <div className="flex gap-8 flex-wrap justify-center">
        {retry && (
          <Button data-testid="fault-retry" onClick={retry}>
            {t('fault.retry')}
          </Button>
        )}
        {children}
      </div>
    </div>
  );
}
