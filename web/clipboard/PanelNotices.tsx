// What the panel must tell the user about where copies go: a data folder
// that could not be used, copies that wait to be saved and why, a damaged
// history file that was set aside, and copies that were let go.
import { Alert } from 'antd';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { dataFolderState } from '../shell/stores/storeFile';
import { usePanel } from './panelState';
import { historyHealth, type LostCopy } from './historyHealth';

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

interface NoticeProps {
  testId: string;
  type: 'info' | 'warning' | 'error';
  title: ReactNode;
  /** The rest, shown once the notice is opened. */
  details?: ReactNode;
  onClose?: () => void;
  data?: Record<string, string | number | undefined>;
}

/**
 * One notice on one line, so that the list keeps its room: a click on the
 * line opens the rest, and closes it again.
 */
function Notice({ testId, type, title, details, onClose, data }: NoticeProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const toggle = () => details && setOpen((o) => !o);
  return (
    <Alert
      type={type}
      showIcon
      closable={onClose !== undefined}
      onClose={onClose}
      data-testid={testId}
      data-open={open}
      {...data}
      className="panel-notice"
      style={{ padding: '4px 8px', alignItems: 'flex-start' }}
      message={
        <>
          <div
            role={details ? 'button' : undefined}
            aria-expanded={details ? open : undefined}
            title={details ? t(open ? 'clipboard.notice.show_less' : 'clipboard.notice.show_more') : undefined}
            onClick={toggle}
            className={`flex items-center gap-4 min-w-0 ${details ? 'cursor-pointer' : ''}`}
            data-testid="notice-line"
          >
            <span className={`flex-1 min-w-0 ${open ? 'break-words' : 'truncate'}`}>{title}</span>
            {details && <span className={`i-lucide:chevron-down shrink-0 transition-transform ${open ? 'rotate-180' : ''}`} aria-hidden />}
          </div>
          {/* Kept in the page while closed, only not drawn: what it says is still there to read aloud and to find. */}
          {details && (
            <div className="text-12 overflow-hidden" style={open ? { marginTop: 4 } : { height: 0 }} data-testid="notice-details">
              {details}
            </div>
          )}
        </>
      }
    />
  );
}

/**
 * How the panel names a copy given up: the start of its text (in its own
 * direction, cut at its own end on one line), its kind and when it was copied.
 */
function LostLine({ lost, oneLine }: { lost: LostCopy; oneLine?: boolean }) {
  const { t } = useTranslation();
  return (
    <span className={oneLine ? 'flex min-w-0 gap-4' : 'break-words'}>
      <span dir="auto" className={oneLine ? 'truncate flex-1' : ''} style={oneLine ? { minWidth: '2.5em' } : undefined}>
        “{lost.start}”
      </span>{' '}
      <span className="shrink-0">
        ({t(`clipboard.notice.kind_${lost.kind}`)}, <bdi dir="ltr">{oneLine ? lost.time.slice(11, 16) : lost.time}</bdi>)
      </span>
    </span>
  );
}

export function PanelNotices({ className }: { className?: string }) {
  const { t } = useTranslation();
  const { state } = usePanel();
  const { historyWriteFailed } = useSnapshot(state);
  const { notice: folder } = useSnapshot(dataFolderState);
  const { writeFault, setAside, givenUp, lost: named, letGo, restored, memoryOnly } = useSnapshot(historyHealth);
  const [folderSeen, setFolderSeen] = useState(false);
  const [setAsideSeen, setSetAsideSeen] = useState<string | null>(null);
  // Counts the user has closed the notice at: a later loss shows it again.
  const [givenUpSeen, setGivenUpSeen] = useState(0);
  const [letGoSeen, setLetGoSeen] = useState(0);
  const [restoredSeen, setRestoredSeen] = useState(0);
  const waitHint = writeFault && writeFault.fault in WAIT_HINTS ? WAIT_HINTS[writeFault.fault as keyof typeof WAIT_HINTS] : null;
  const showSetAside = setAside && setAsideSeen !== setAside.keptAt;
  const lostNow = givenUp - givenUpSeen;
  // The copies given up since the notice was last closed that it can name, newest first.
  const lostNamed = named.slice(Math.max(0, named.length - lostNow)).reverse();
  const restoredNow = restored - restoredSeen;
  const letGoNow = letGo - letGoSeen;
  if (!historyWriteFailed && !writeFault && !showSetAside && !memoryOnly && lostNow <= 0 && restoredNow <= 0 && letGoNow <= 0 && (!folder || folderSeen)) return null;
  const many = (n: number) => (n > 1 ? '_many' : '');
  return (
    // A third of the panel at most: the list keeps the rest.
    <div className={`flex flex-col gap-4 overflow-y-auto ${className ?? ''}`} style={{ maxHeight: '33vh' }} data-testid="panel-notices">
      {showSetAside && (
        <Notice
          type="info"
          testId="notice-history-set-aside"
          onClose={() => setSetAsideSeen(setAside.keptAt)}
          title={t('clipboard.notice.history_set_aside')}
          details={<PathLines label={t('clipboard.notice.history_set_aside_kept')} path={setAside.keptAt} />}
        />
      )}
      {restoredNow > 0 && (
        <Notice
          type="info"
          testId="notice-copies-restored"
          data={{ 'data-count': restoredNow }}
          onClose={() => setRestoredSeen(restored)}
          title={t(`clipboard.notice.copies_restored${many(restoredNow)}`, { count: restoredNow })}
          details={t('clipboard.notice.copies_restored_hint')}
        />
      )}
      {letGoNow > 0 && (
        <Notice
          type="warning"
          testId="notice-copies-let-go"
          data={{ 'data-count': letGoNow }}
          onClose={() => setLetGoSeen(letGo)}
          title={t(`clipboard.notice.copies_let_go${many(letGoNow)}`, { count: letGoNow })}
          details={t('clipboard.notice.copies_let_go_hint')}
        />
      )}
      {lostNow > 0 && (
        <Notice
          type="warning"
          testId="notice-copy-given-up"
          data={{ 'data-count': lostNow }}
          onClose={() => setGivenUpSeen(givenUp)}
          title={
            lostNamed.length > 0 ? (
              <span className="flex min-w-0 gap-4">
                <span className="shrink-0">{t(`clipboard.notice.copy_given_up_named${many(lostNow)}`, { count: lostNow })}</span>
                <LostLine lost={lostNamed[0]} oneLine />
              </span>
            ) : (
              t(`clipboard.notice.copy_given_up${many(lostNow)}`, { count: lostNow })
            )
          }
          details={
            <div className="flex flex-col gap-4">
              {lostNamed.length > 0 && (
                <ul className="m-0 ps-16">
                  {lostNamed.map((l, i) => (
                    <li key={i} className="break-words">
                      <LostLine lost={l} />
                    </li>
                  ))}
                </ul>
              )}
              <span>{t('clipboard.notice.copy_given_up_hint')}</span>
            </div>
          }
        />
      )}
      {memoryOnly && (
        // Not closable: it goes once the copies are kept on disk again.
        <Notice
          type="warning"
          testId="notice-copies-memory-only"
          title={t('clipboard.notice.copies_memory_only')}
          details={t('clipboard.notice.copies_memory_only_hint')}
        />
      )}
      {(historyWriteFailed || writeFault) && (
        <Notice
          type="error"
          testId="notice-history-write"
          data={{ 'data-fault': writeFault?.fault }}
          title={t(waitHint ? 'clipboard.notice.copies_waiting' : 'clipboard.notice.history_write_failed')}
          details={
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
        <Notice
          type="warning"
          testId="notice-data-folder"
          onClose={() => setFolderSeen(true)}
          title={t('clipboard.notice.data_folder')}
          details={
            <div className="flex flex-col gap-4">
              <PathLines label={t('clipboard.notice.data_folder_wanted')} path={folder.wanted} />
              <PathLines label={t('clipboard.notice.data_folder_used')} path={folder.used} />
            </div>
          }
        />
      )}
    </div>
  );
}
