// What the panel must tell the user about where copies go: a data folder
// that could not be used, and copies that are not being saved.
import { Alert } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { dataFolderState } from '../shell/stores/storeFile';
import { usePanel } from './panelState';

export function PanelNotices({ className }: { className?: string }) {
  const { t } = useTranslation();
  const { state } = usePanel();
  const { historyWriteFailed } = useSnapshot(state);
  const { notice: folder } = useSnapshot(dataFolderState);
  const [folderSeen, setFolderSeen] = useState(false);
  if (!historyWriteFailed && (!folder || folderSeen)) return null;
  return (
    <div className={`flex flex-col gap-8 ${className ?? ''}`} data-testid="panel-notices">
      {historyWriteFailed && (
        <Alert
          type="error"
          showIcon
          data-testid="notice-history-write"
          message={t('clipboard.notice.history_write_failed')}
          description={t('clipboard.notice.history_write_failed_hint')}
        />
      )}
      {folder && !folderSeen && (
        <Alert
          type="warning"
          showIcon
          closable
          onClose={() => setFolderSeen(true)}
          data-testid="notice-data-folder"
          message={t('clipboard.notice.data_folder')}
          description={
            <div className="flex flex-col">
              {/* A path reads left to right on its own lines, in either interface direction. */}
              <span>{t('clipboard.notice.data_folder_wanted')}</span>
              <div className="break-all">
                <bdi dir="ltr">{folder.wanted}</bdi>
              </div>
              <span className="mt-4">{t('clipboard.notice.data_folder_used')}</span>
              <div className="break-all">
                <bdi dir="ltr">{folder.used}</bdi>
              </div>
            </div>
          }
        />
      )}
    </div>
  );
}
