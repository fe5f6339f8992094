// What a card shows for an entry it cannot show: a stored row that does not
// fit its type, or a body that failed to render. It can only be deleted.
import { Component, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '../shell/components/Icon';

export function UnreadableContent({ onDelete }: { onDelete: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex items-start gap-2 h-full" data-unreadable>
      <Icon name="i-lucide:file-warning" size={20} className="shrink-0" style={{ color: 'var(--ant-color-warning)' }} />
      <div className="flex-1 min-w-0">
        <div className="font-medium">{t('clipboard.unreadable.title')}</div>
        <div className="text-xs mt-1" style={{ color: 'var(--ant-color-text-secondary)' }}>
          {t('clipboard.unreadable.hint')}
        </div>
      </div>
      <Icon
        name="i-lucide:trash-2"
        size={16}
        hoverable
        className="shrink-0"
        title={t('clipboard.button.context_menu.delete')}
        data-button="delete"
        onClick={(e) => {
          e.stopPropagation();
          onDelete();
        }}
      />
    </div>
  );
}

interface BoundaryProps {
  /** The entry shown; a new entry gets a fresh try. */
  entryId: string;
  fallback: ReactNode;
  children: ReactNode;
}

/** Keeps a card's failure inside that card: the rest of the list stays. */
export class CardBoundary extends Component<BoundaryProps, { failedFor: string | null }> {
  state = { failedFor: null as string | null };

  static getDerivedStateFromError(): Partial<{ failedFor: string | null }> {
    return { failedFor: '' };
  }

  componentDidCatch(error: unknown): void {
    this.setState({ failedFor: this.props.entryId });
    console.error('A clipboard card failed to render', error);
  }

  render(): ReactNode {
    const { failedFor } = this.state;
    if (failedFor === '' || failedFor === this.props.entryId) return this.props.fallback;
    return this.props.children;
  }
}
