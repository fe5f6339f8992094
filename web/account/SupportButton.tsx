// The header's help button: it leads to the studio's support view.
import { Button, Tooltip } from 'antd';
import { useTranslation } from 'react-i18next';
import { Icon } from '../shell/components/Icon';
import { logger } from '../shell/common/logger';
import { showWindowTab } from '../shell/windows/windows';

export function SupportButton() {
  const { t } = useTranslation();
  const onClick = () => {
    logger.debug('SupportButton: Navigating to support page');
    void showWindowTab('preference', 'support');
  };
  return (
    <Tooltip title={t('support.button.tooltip')}>
      <Button
        type="text"
        className="support-button hover:bg-[var(--ant-color-fill-secondary)]"
        aria-label={t('support.button.ariaLabel')}
        onClick={onClick}
        style={{ width: 40, height: 40, padding: 8, borderRadius: '20%', marginRight: 12, color: 'var(--ant-color-text-secondary)' }}
      >
        <Icon name="i-lucide:help-circle" size={36} />
      </Button>
    </Tooltip>
  );
}
