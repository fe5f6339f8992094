// What the panel must tell the user about where copies go: a data folder
// that could not be used, copies that wait to be saved and why, a damaged
// history file that was set aside, and copies that were let go.
import { Alert } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { dataFolderState } from '../shell/stores/storeFile';
import { usePanel } from './panelState';
import { historyHealth } from './historyHealth';

const WAIT_HINTS = {
  busy: 'clipboard.notice.copies_waiting_busy',
  full: 'clipboard.notice.copies_waiting_full',
  readonly: 'clipboard.notice.copies_waiting_readonly',
} as const;

/** A path on its own lines, left to right in either interface direction. */
function PathLines({ label, path }: { label: string; path: string }) {
  return (
    <div className="flex flex-col">
      <span>{label}</span>
      <div className="break-all">
        <bdi dir="ltr">{path}</bdi>
      </div>
    </div>
  );
}

/** Shown while the copies waiting for the history cannot be kept on disk; it goes once they can. */
function MemoryOnlyNotice() {
  const { t } = useTranslation();
  return (
    <Alert
      type="warning"
      showIcon
      data-testid="notice-copies-memory-only"
      message={t('clipboard.notice.copies_memory_only')}
      description={t('clipboard.notice.copies_memory_only_hint')}
    />
  );
}

export function PanelNotices({ className }: { className?: string }) {
  const { t } = useTranslation();
  const { state } = usePanel();
  const { historyWriteFailed } = useSnapshot(state);
  const { notice: folder } = useSnapshot(dataFolderState);
  const { writeFault, setAside, givenUp, letGo, restored, memoryOnly } = useSnapshot(historyHealth);
  const [folderSeen, setFolderSeen] = useState(false);
  const [setAsideSeen, setSetAsideSeen] = useState<string | null>(null);
  // Counts the user has closed the notice at: a later loss shows it again.
  const [givenUpSeen, setGivenUpSeen] = useState(0);
  const [letGoSeen, setLetGoSeen] = useState(0);
  const [restoredSeen, setRestoredSeen] = useState(0);
  const lost = [
    { testId: 'notice-copies-restored', count: restored - restoredSeen, key: 'copies_restored', close: () => setRestoredSeen(restored), type: 'info' as const },
    { testId: 'notice-copies-let-go', count: letGo - letGoSeen, key: 'copies_let_go', close: () => setLetGoSeen(letGo), type: 'warning' as const },
    { testId: 'notice-copy-given-up', count: givenUp - givenUpSeen, key: 'copy_given_up', close: () => setGivenUpSeen(givenUp), type: 'warning' as const },
  ].filter((n) => n.count > 0);
  const waitHint = writeFault && writeFault.fault in WAIT_HINTS ? WAIT_HINTS[writeFault.fault as keyof typeof WAIT_HINTS] : null;
  const showSetAside = setAside && setAsideSeen !== setAside.keptAt;
  if (!historyWriteFailed && !writeFault && !showSetAside && !memoryOnly && lost.length === 0 && (!folder || folderSeen)) return null;
  return (
    <div className={`flex flex-col gap-8 ${className ?? ''}`} data-testid="panel-notices">
      {showSetAside && (
        <Alert
          type="info"
          showIcon
          closable
          onClose={() => setSetAsideSeen(setAside.keptAt)}
          data-testid="notice-history-set-aside"
          message={t('clipboard.notice.history_set_aside')}
          description={<PathLines label={t('clipboard.notice.history_set_aside_kept')} path={setAside.keptAt} />}
        />
      )}
      {lost.map((n) => (
        <Alert
          key={n.testId}
          type={n.type}
          showIcon
          closable
          onClose={n.close}
          data-testid={n.testId}
          data-count={n.count}
          message={t(`clipboard.notice.${n.key}${n.count > 1 ? '_many' : ''}`, { count: n.count })}
          description={t(`clipboard.notice.${n.key}_hint`)}
        />
      ))}
      {memoryOnly && <MemoryOnlyNotice />}
      {(historyWriteFailed || writeFault) && (
        <Alert
          type="error"
          showIcon
          data-testid="notice-history-write"
          data-fault={writeFault?.fault}
          message={t(waitHint ? 'clipboard.notice.copies_waiting' : 'clipboard.notice.history_write_failed')}
          description={
            writeFault && waitHint ? (
              <div className="flex flex-col gap-4">
                <span>{t(waitHint)}</span>
                <PathLines label={t('clipboard.notice.copies_waiting_place')} path={writeFault.path} />
              </div>
            ) : (
              t('clipboard.notice.history_write_failed_hint')
            )
          }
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
