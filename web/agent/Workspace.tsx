// The studio's results view: the answer of the last AI request as rendered
// Markdown under its agent's name, the recent answers, Copy and Activate.
import { useEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { Alert, App, Button, Spin } from 'antd';
import { CopyOutlined } from '@ant-design/icons';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { AI_EVENTS, type AIRequestStatus, type AIResult } from '../account';
import { writeText } from '../platform/clipboard';
import { VIEW_VERSIONS } from '../shell/common/constants';
import { formatDate, logger } from '../shell/common/logger';
import { Icon } from '../shell/components/Icon';
import { ScrollArea } from '../shell/components/ScrollArea';
import { useAppEvent } from '../shell/hooks/hooks';
import { PageHeader } from '../shell/components/blocks';
import { listenAIResponses, readAIStatus } from '../account';
import { answerPart, shownPercent } from './answerParts';
import { renderPart, renderPartNow } from './answerRenderer';
import { latestResponse, latestStatus } from './latestResults';
import { renderMarkdown, renderedText } from './markdown';
import { RESPONSES_STORE_CHANGED, simpleApiResponsesStore } from './responsesStore';
import { agentLabelKey, copySource, getAgentIcon, getResponseTitle, toAIResult, welcomeMarkdown, type ResponseRecord } from './results';
import './workspace.css';

function Markdown({ text, innerRef }: { text: string; innerRef?: RefObject<HTMLDivElement | null> }) {
  const html = useMemo(() => renderMarkdown(text), [text]);
  return <div ref={innerRef} className="markdown result-content" dir="auto" dangerouslySetInnerHTML={{ __html: html }} />;
}

interface ShownParts {
  text: string;
  html: string[];
  /** Where the next part starts, and the fence open there; null once all is shown. */
  next: { start: number; openFence: string | null } | null;
  busy: boolean;
}

function firstState(text: string): ShownParts {
  const part = answerPart(text, 0);
  const now = renderPartNow(part.source);
  const next = part.end < text.length ? { start: part.end, openFence: part.openFence } : null;
  return now === null ? { text, html: [], next: { start: 0, openFence: null }, busy: true } : { text, html: [now], next, busy: false };
}

/**
 * An answer of any length: a part at a time, the first at once, the rest on
 * request, so rendering never holds the page. Copy takes the whole answer
 * while parts are still hidden (`data-complete`).
 */
function Answer({ text, innerRef }: { text: string; innerRef: RefObject<HTMLDivElement | null> }) {
  const { t } = useTranslation();
  const [shown, setShown] = useState<ShownParts>(() => firstState(text));
  const current = shown.text === text ? shown : firstState(text);
  if (current !== shown) setShown(current);

  const more = () => {
    const from = current.next;
    if (!from) return;
    const part = answerPart(text, from.start, from.openFence);
    setShown({ ...current, busy: true });
    void renderPart(part.source).then((html) =>
      setShown((s) =>
        s.text !== text || s.next?.start !== from.start
          ? s
          : { text, html: [...s.html, html], next: part.end < text.length ? { start: part.end, openFence: part.openFence } : null, busy: false },
      ),
    );
  };

  // The first part of a long answer comes from the worker.
  const waitingForFirst = current.busy && current.html.length === 0;
  useEffect(() => {
    if (waitingForFirst) more();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [text, waitingForFirst]);

  const complete = current.next === null;
  const single = complete && current.html.length === 1;
  return (
    <>
      {single ? (
        <div ref={innerRef} className="markdown result-content" dir="auto" data-complete="true" dangerouslySetInnerHTML={{ __html: current.html[0] }} />
      ) : (
        <div ref={innerRef} className="markdown result-content" dir="auto" data-complete={complete ? 'true' : 'false'}>
          {current.html.map((html, i) => (
            <div key={i} className="answer-part" dangerouslySetInnerHTML={{ __html: html }} />
          ))}
        </div>
      )}
      {current.busy && (
        <div className="answer-more">
          <Spin size="small" />
        </div>
      )}
      {!complete && !current.busy && (
        <div className="answer-more">
          <span className="answer-more-note">
            {t('workspace.agent.result.partial', { percent: shownPercent(current.next!.start, text.length) })}
          </span>
          <Button className="answer-more-button" onClick={more}>
            {t('workspace.agent.result.show_more')}
          </Button>
        </div>
      )}
    </>
  );
}

function AgentName({ agentType, className, size }: { agentType?: string; className: string; size: number }) {
  const { t } = useTranslation();
  const key = agentLabelKey(agentType);
  return (
    <>
      <Icon name={getAgentIcon(agentType)} size={18} className={className} />
      <span className="agent-type-name" style={{ fontSize: size, fontWeight: 500 }}>
        {key ? t(key) : ''}
      </span>
    </>
  );
}

export interface WorkspaceResultsProps {
  response: AIResult | null;
  status: AIRequestStatus;
  activeTab: string;
  apiResponses: readonly ResponseRecord[];
  isLoadingResponses: boolean;
  onSelectResponse: (id: string) => void;
  markdownRef: RefObject<HTMLDivElement | null>;
}

export function WorkspaceResults({ response, status, activeTab, apiResponses, isLoadingResponses, onSelectResponse, markdownRef }: WorkspaceResultsProps) {
  const { t } = useTranslation();
  if (status === 'loading') {
    return (
      <div className="workspace-body">
        <div className="workspace-loading">
          <Spin size="large" />
          <div className="workspace-loading-caption">{t('workspace.agent.result.processing')}</div>
        </div>
      </div>
    );
  }
  if (status === 'error') {
    return (
      <div className="workspace-body">
        <Alert className="workspace-failed" type="error" showIcon title={t('workspace.agent.result.failed')} description={t('workspace.agent.result.failed_hint')} />
      </div>
    );
  }
  if (!response) return <Markdown text={welcomeMarkdown((k, d) => t(k, d ?? ''))} />;
  if (activeTab === 'results') {
    const text = response.data?.result;
    return (
      <div className="workspace-body">
        <ScrollArea className="workspace-scroll">
          <div className="agent-header flex items-center">
            <AgentName agentType={response.agentType} className="agent-icon mr-8 text-primary" size={16} />
          </div>
          {typeof text === 'string' && text !== '' ? (
            <Answer text={text} innerRef={markdownRef} />
          ) : (
            <div className="empty-state">{t('workspace.agent.result.no_result_content')}</div>
          )}
        </ScrollArea>
      </div>
    );
  }
  return (
    <div className="workspace-body">
      <ScrollArea className="workspace-scroll">
        <div className="recent-responses-list">
          <h3 className="recent-title">{t('workspace.agent.result.recent_responses_title')}</h3>
          {isLoadingResponses ? (
            <div className="workspace-loading">
              <Spin size="small" />
            </div>
          ) : apiResponses.length === 0 ? (
            <div className="empty-state">{t('workspace.agent.result.no_recent')}</div>
          ) : (
            <div className="response-list">
              {apiResponses.map((r) => (
                <button key={r.id} type="button" className="response-item" onClick={() => onSelectResponse(r.id)}>
                  <div className="response-item-header">
                    <AgentName agentType={r.agentType} className="response-icon text-primary" size={18} />
                  </div>
                  <div className="response-details">
                    <div className="response-title" dir="auto">
                      {getResponseTitle(r.outputContent)}
                    </div>
                    <div className="response-timestamp">
                      <bdi>{formatDate(r.createTime)}</bdi>
                    </div>
                  </div>
                </button>
              ))}
            </div>
          )}
        </div>
      </ScrollArea>
    </div>
  );
}

export interface WorkspaceFooterProps {
  response: AIResult | null;
  activeTab: string;
  markdownRef: RefObject<HTMLDivElement | null>;
  /** The last request failed: the answer held is not its answer, so nothing is copied. */
  failed?: boolean;
}

export function WorkspaceFooter({ response, activeTab, markdownRef, failed = false }: WorkspaceFooterProps) {
  const { t } = useTranslation();
  const { message, modal } = App.useApp();

  const copy = () => {
    const shown = markdownRef.current;
    // Parts not yet shown: the whole answer as it came, not just what is on screen.
    const rendered = shown && shown.dataset.complete !== 'false' ? renderedText(shown) : null;
    const text = failed ? '' : copySource(activeTab, rendered, response);
    if (text === '') {
      void message.warning(t('workspace.agent.result.actions.copy_no_content', 'No content to copy'));
      return;
    }
    // A failed write reaches the native log as an unhandled rejection.
    void writeText(text);
    void message.success(t('workspace.agent.result.actions.copy_success'));
  };

  const activate = () =>
    modal.confirm({
      title: t('workspace.agent.activate_modal.title'),
      content: (
        <>
          <p>{t('workspace.agent.activate_modal.message')}</p>
          <p>{t('workspace.agent.activate_modal.instruction')}</p>
        </>
      ),
      okText: t('workspace.agent.activate_modal.got_it'),
    });

  return (
    <div className="workspace-footer">
      <div className="action-buttons">
        <Button className="workspace-button copy-button" icon={<CopyOutlined />} aria-label={t('workspace.agent.result.actions.copy')} onClick={copy}>
          {t('workspace.agent.result.actions.copy')}
        </Button>
        <Button className="workspace-button primary-button" type="primary" aria-label={t('workspace.agent.activate')} onClick={activate}>
          <Icon name="i-lucide:sparkles" size={16} className="mr-8" />
          {t('workspace.agent.activate')}
        </Button>
      </div>
    </div>
  );
}

interface StatusPayload {
  status?: AIRequestStatus;
}

export function Workspace({ initialTab = 'results' }: { initialTab?: string }) {
  const { t } = useTranslation();
  const [response, setResponse] = useState<AIResult | null>(latestResponse);
  const [status, setStatus] = useState<AIRequestStatus>(latestStatus);
  const [activeTab, setActiveTab] = useState(initialTab);
  const markdownRef = useRef<HTMLDivElement | null>(null);
  const { responses, isLoading } = useSnapshot(simpleApiResponsesStore.state);

  const previousTab = useRef(initialTab);
  useEffect(() => {
    if (previousTab.current === initialTab) return;
    logger.debug('Workspace: Updating active tab from prop', { from: previousTab.current, to: initialTab });
    previousTab.current = initialTab;
    setActiveTab(initialTab);
  }, [initialTab]);

  useAppEvent<StatusPayload>(AI_EVENTS.STATUS_CHANGED, (m) => {
    const next = readAIStatus(m.payload?.status);
    if (next) setStatus(next);
  });
  useEffect(() => {
    let stop: (() => void) | null = null;
    let unmounted = false;
    void listenAIResponses(setResponse).then((fn) => {
      // Unmounted while the listeners were being set up: let them go at once.
      if (unmounted) fn();
      else stop = fn;
    });
    return () => {
      unmounted = true;
      stop?.();
    };
  }, []);
  useAppEvent(RESPONSES_STORE_CHANGED, () => {
    const selected = simpleApiResponsesStore.getSelectedResponse();
    if (!selected) return;
    setResponse(toAIResult(selected));
    setStatus((s) => (s === 'error' ? 'idle' : s));
    setActiveTab('results');
  });

  return (
    <div className="content-wrapper workspace-page" data-page="workspace" data-initial-tab={initialTab}>
      <div className="content-container">
        <PageHeader
          title={t('workspace.header.workspace.title')}
          description={t('workspace.header.workspace.description')}
          version={VIEW_VERSIONS.WORKSPACE}
        />
        <WorkspaceResults
          response={response}
          status={status}
          activeTab={activeTab}
          apiResponses={responses as readonly ResponseRecord[]}
          isLoadingResponses={isLoading}
          onSelectResponse={(id) => simpleApiResponsesStore.selectResponse(id)}
          markdownRef={markdownRef}
        />
        <WorkspaceFooter response={response} activeTab={activeTab} markdownRef={markdownRef} failed={status === 'error'} />
      </div>
    </div>
  );
}
