// One of the user's prompts as a card: category, quick actions, title,
// a two-line preview and the button that takes it to a chat service.
import type { KeyboardEvent, MouseEvent } from 'react';
import { App, Button, Card, Divider, Typography, theme } from 'antd';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { writeText } from '../platform/clipboard';
import { open } from '../platform/shell';
import { Icon } from '../shell/components/Icon';
import { logger } from '../shell/common/logger';
import { globalStore } from '../shell/stores/stores';
import { useDirection } from '../shell/theme/direction';
import { MixedText } from '../shell/components/MixedText';
import { chatServiceUrl } from './chatServices';
import './prompts.css';

export interface CardItemProps {
  title: string;
  content?: string;
  category?: string;
  categoryColor?: string;
  isFavorite?: boolean;
  onEdit?: () => void;
  onFavorite?: () => void;
  className?: string;
}

export const copyPrompt = (text: string): Promise<unknown> => writeText(text);

export function CardItem({ title, content, category, categoryColor, isFavorite = false, onEdit, onFavorite, className }: CardItemProps) {
  const { t } = useTranslation();
  const { message } = App.useApp();
  const { token } = theme.useToken();
  const { direction } = useDirection();
  const { favoriteAIService } = useSnapshot(globalStore).app;
  const { isDark } = useSnapshot(globalStore).appearance;
  const text = content ?? '';
  const iconColor = isDark ? '#aaaaaa' : '#888888';

  const handleClick = async () => {
    const start = logger.action('CardItem.handleClick', { title, contentLength: text.length });
    if (!text) {
      logger.complete('CardItem.handleClick', start, { success: false, reason: 'No content to copy' });
      return;
    }
    try {
      await copyPrompt(text);
      void message.success(t('clipboard.copy.success'));
      logger.complete('CardItem.handleClick', start, { success: true, contentLength: text.length });
    } catch (e) {
      void message.error(t('clipboard.copy.error'));
      logger.error('CardItem.handleClick', e);
    }
  };

  const handleCopy = async () => {
    const start = logger.action('CardItem.handleCopy', { title, contentLength: text.length });
    if (!text) {
      logger.warn('No content to copy', { title });
      void message.warning(t('clipboard.copy.no_content'));
      logger.complete('CardItem.handleCopy', start, { success: false, reason: 'No content to copy' });
      return;
    }
    try {
      await copyPrompt(text);
      void message.success(t('clipboard.copy.success'));
      logger.debug('Content copied to clipboard successfully', { title, contentLength: text.length });
      logger.complete('CardItem.handleCopy', start, { success: true, contentLength: text.length });
    } catch (e) {
      void message.error(t('clipboard.copy.error'));
      logger.error('CardItem.handleCopy', e);
    }
  };

  const handleFavorite = () => {
    const start = logger.action('CardItem.handleFavorite', { title, currentFavoriteStatus: isFavorite });
    try {
      onFavorite?.();
      logger.debug('Favorite toggle callback executed successfully', { title, newFavoriteStatus: !isFavorite });
      logger.complete('CardItem.handleFavorite', start, { title, newFavoriteStatus: !isFavorite });
    } catch (e) {
      logger.error('CardItem.handleFavorite', e);
      void message.error(t('card.item.favorite_error'));
    }
  };

  const handleUse = async () => {
    if (!text) return;
    try {
      await copyPrompt(text);
    } catch {
      void message.error(t('clipboard.copy.error'));
      return;
    }
    void message.success(t('clipboard.copy.success'));
    // A failure to open reaches the native log as an unhandled rejection.
    void open(chatServiceUrl(favoriteAIService));
  };

  // The buttons act alone: a press never also copies through the card.
  const only = (action: () => unknown) => ({
    onClick: (e: MouseEvent) => {
      e.stopPropagation();
      void action();
    },
    onKeyDown: (e: KeyboardEvent) => e.stopPropagation(),
  });

  const onCardKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.target !== e.currentTarget || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    void handleClick();
  };

  const actionButton = (icon: string, label: string, action: () => unknown, extra?: { className?: string; color?: string; opacity?: number }) => (
    <Button
      type="text"
      shape="circle"
      className={['action-button', extra?.className].filter(Boolean).join(' ')}
      title={label}
      aria-label={label}
      style={{ padding: 15, borderRadius: '50%', opacity: extra?.opacity ?? 0 }}
      icon={<Icon name={icon} size={16} color={extra?.color ?? iconColor} />}
      {...only(action)}
    />
  );

  return (
    <Card
      hoverable
      tabIndex={0}
      dir={direction}
      className={['card-hover-container', className].filter(Boolean).join(' ')}
      style={{ margin: 6, borderRadius: 12, background: token.colorBgContainer }}
      styles={{ body: { padding: '11px 10px', display: 'flex', flexDirection: 'column' } }}
      onClick={() => void handleClick()}
      onKeyDown={onCardKey}
    >
      <div className="flex items-center justify-between">
        <span
          className="prompt-category-tag"
          style={{
            fontSize: 12,
            fontWeight: 500,
            padding: '2px 8px',
            borderRadius: 16,
            // White on the light tint reads at 1.1:1: without a category the tag takes the text colour.
            color: categoryColor ? '#fff' : token.colorText,
            background: categoryColor ?? token.colorPrimaryBg,
            textAlign: direction === 'rtl' ? 'right' : 'left',
          }}
        >
          {category ?? t('card.item.no_category')}
        </span>
        <div className="card-actions flex" data-tour="prompts-quick-actions" style={{ gap: 4 }}>
          {actionButton('i-lucide:pencil', t('card.item.edit'), () => onEdit?.())}
          {actionButton('i-lucide:copy', t('card.item.copy'), handleCopy)}
          {actionButton(
            isFavorite ? 'i-lucide-filled:heart' : 'i-lucide:heart',
            isFavorite ? t('card.item.unfavorite') : t('card.item.favorite'),
            handleFavorite,
            { className: 'favorite-button', color: isFavorite ? '#f5938c' : iconColor, opacity: isFavorite ? 1 : 0.5 },
          )}
        </div>
      </div>
      <Divider style={{ margin: '12px 0' }} />
      <Typography.Title level={5} dir="auto" style={{ fontSize: 16, textAlign: 'center', margin: '12px 0 6px' }}>
        <MixedText text={title} />
      </Typography.Title>
      {text && (
        <div
          className="prompt-preview"
          dir="auto"
          style={{ color: token.colorTextSecondary, textAlign: direction === 'rtl' ? 'right' : 'left' }}
        >
          {text}
        </div>
      )}
      <Divider style={{ margin: '12px 0' }} />
      <Button type="primary" block className="use-prompt-button" style={{ marginTop: 8 }} {...only(handleUse)}>
        {t('card.item.use_prompt')}
        <Icon name="i-lucide:play" size={16} style={{ transform: direction === 'rtl' ? 'scaleX(-1)' : undefined }} />
      </Button>
    </Card>
  );
}
