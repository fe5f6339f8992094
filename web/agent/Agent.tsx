// The agent window's page: the summary of what the shortcut captured and
// the agent list, or guidance when nothing was selected. Losing the focus
// clears the capture and hides the window.
import { memo, useEffect, useMemo, useRef } from 'react';
import { Button, Tooltip, Typography } from 'antd';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { captureAgentContext, type CapturedContent } from '../clipboard';
import { onDragRegionMouseDown } from '../shell/components/dragRegion';
import { APP_EVENTS } from '../shell/common/constants';
import { logger } from '../shell/common/logger';
import { Icon } from '../shell/components/Icon';
import { useAppEvent, useWindowFocus } from '../shell/hooks/events';
import { useGlobalShortcut } from '../shell/hooks/shortcuts';
import { mergeStore } from '../shell/stores/storeFile';
import { globalStore } from '../shell/stores/stores';
import { hideWindowOnBlur } from '../shell/windows/windows';
import { AgentList } from './AgentList';
import { agentView, captureState, closeAndRetry, resetAgentState } from './agentState';
import { summarizeCapture } from './summary';
import './agent.css';

export const CapturedContentHeader = memo(function CapturedContentHeader({ content }: { content: CapturedContent }) {
  const { t } = useTranslation();
  const summary = useMemo(() => summarizeCapture(content), [content]);
  const label = summary.label ? t(summary.label.key, { replace: [summary.label.value] }) : '';
  return (
    <div className="captured-summary flex items-center w-full" data-testid="captured-summary">
      <Icon name={summary.icon} size={16} className="mr-2 shrink-0" />
      {label !== '' && (
        <>
          <span className="font-500 mr-2 shrink-0 captured-label">{label}</span>
          <span className="captured-separator shrink-0" />
        </>
      )}
      <span className="captured-preview" dir="auto">
        {summary.preview}
      </span>
    </div>
  );
});

export function NoSelectionDialog() {
  const { t } = useTranslation();
  const { agent } = useSnapshot(globalStore).shortcut;
  const step2 = t('agent.capture.step2', 'Press {shortcut}').replace('{shortcut}', agent || 'shortcut');
  return (
    <div className="no-selection" data-testid="no-selection">
      <Typography.Title level={4} style={{ margin: 0 }}>
        {t('agent.capture.no_selection', 'No Selection Detected')}
      </Typography.Title>
      <div>{t('agent.capture.process_instructions', 'Follow these steps to use the AI Assistant:')}</div>
      <ol className="no-selection-steps">
        <li>
          <Tooltip
            title={t(
              'agent.capture.step1_tooltip',
              'Content could be a part of a document, an entire document, email, blog post, anything whatsoever',
            )}
          >
            <span>{t('agent.capture.step1', 'Select content')}</span>
          </Tooltip>
        </li>
        <li>
          <bdi>{step2}</bdi>
        </li>
        <li>{t('agent.capture.step3', 'Select AI Agent')}</li>
      </ol>
      <div className="w-full" style={{ marginTop: '1rem' }}>
        <Button block type="primary" onClick={() => closeAndRetry()}>
          {t('agent.capture.try_again', 'Close and Retry')}
        </Button>
      </div>
    </div>
  );
}

export function Agent() {
  const { t } = useTranslation();
  const { agent: shortcut } = useSnapshot(globalStore).shortcut;
  const capture = useSnapshot(captureState);
  const root = useRef<HTMLDivElement>(null);

  logger.info('Shortcut.agent process: Registering shortcut in Agent page', { shortcut });
  useGlobalShortcut(() => void captureAgentContext(captureState), [shortcut]);

  useWindowFocus({
    onBlur: () => {
      logger.info('Agent: Window blur event triggered');
      // A blur heard after the agent was shown again leaves its new capture.
      void hideWindowOnBlur().then((hidden) => hidden && resetAgentState());
    },
  });

  // Settings change in the studio; language and theme follow here at once.
  useAppEvent(APP_EVENTS.STORE_CHANGED, (m) => mergeStore(globalStore, m.payload?.globalStore));

  useAppEvent(APP_EVENTS.AGENT_CONTEXT_CAPTURE, (m) => {
    logger.debug(m.payload?.success ? 'Agent: Context captured successfully' : 'Agent: No context captured');
  });

  useEffect(() => {
    const onMouseDown = (e: MouseEvent) => {
      logger.debug('Agent: Mouse down', { inside: !!root.current?.contains(e.target as Node) });
    };
    document.addEventListener('mousedown', onMouseDown);
    return () => document.removeEventListener('mousedown', onMouseDown);
  }, []);

  const view = agentView(capture);
  const content = capture.capturedContent as CapturedContent | null;

  return (
    <div ref={root} data-route="agent" className="agent-page floating-window flex flex-col">
      <div className="agent-window-header flex items-center" onMouseDown={onDragRegionMouseDown}>
        <div className="agent-window-title font-500 mr-8" style={{ fontSize: 16 }}>
          {view.showSummary && content ? <CapturedContentHeader content={content} /> : t('agent.title', 'AI Assistant')}
        </div>
      </div>
      <div className="agent-body flex-1 overflow-auto">{view.showList ? <AgentList /> : <NoSelectionDialog />}</div>
    </div>
  );
}
