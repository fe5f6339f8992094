// Tells the user when a window's page stopped and is being loaded again,
// until it has loaded again.
import { App } from 'antd';
import { useTranslation } from 'react-i18next';
import { useAppEvent } from '../shell/hooks/events';
import { PAGE_CRASHED_EVENT, PAGE_LOADED_EVENT, crashNotice, noticeKey } from './pageCrash';

export function PageCrashNotices() {
  const { t } = useTranslation();
  const { notification } = App.useApp();
  useAppEvent(PAGE_CRASHED_EVENT, (m) => {
    const notice = crashNotice(m.payload, (key) => t(key));
    if (!notice) return;
    const text = t(notice.descriptionKey, notice.values);
    notification.warning({
      key: notice.key,
      title: t('preference.page_crash.title'),
      description: notice.captureKept ? `${text} ${t('preference.page_crash.capture_kept')}` : text,
      duration: 0,
      className: 'page-crash-notice',
    });
  });
  useAppEvent(PAGE_LOADED_EVENT, (m) => {
    const key = noticeKey(m.payload);
    if (key) notification.destroy(key);
  });
  return null;
}
