// The studio's results view: the answer of the last AI request as rendered
// Markdown under its agent's name, the recent answers, Copy and Activate.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { Alert, App, Button, Spin } from 'antd';
import { CopyOutlined } from '@ant-design/icons';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { type AIRequestStatus, type AIResult } from '../ai';
import { writeText } from '../platform/clipboard';
import { VIEW_VERSIONS } from '../shell/common/constants';
import { formatDate, logger } from '../shell/common/logger';
import { Icon } from '../shell/components/Icon';
import { ScrollArea } from '../shell/components/ScrollArea';
import { useAppEvent } from '../shell/hooks/events';
import { PageHeader } from '../shell/components/blocks';
import { listenAIResponses, listenAIStatus } from '../ai';
import { shownPercent } from './answerParts';
import { renderedAnswer, type RenderedAnswer } from './renderedAnswer';
import { latestResponse, latestStatus } from './latestResults';
import { renderMarkdown } from './markdown';
import { RESPONSES_STORE_CHANGED, simpleApiResponsesStore } from './responsesStore';
import { agentLabelKey, copySource, getAgentIcon, getResponseTitle, toAIResult, welcomeMarkdown, type ResponseRecord } from './results';
import './workspace.css';

function Markdown({ text, innerRef }: { text: string; innerRef?: RefObject<HTMLDivElement | null> }) {
  const html = useMemo(() => renderMarkdown(text), [text]);
  return <div ref={innerRef} className="markdown result-content" dir="auto" dangerouslySetInnerHTML={{ __html: html }} />;
}

/** The element that scrolls `el`: one that may scroll and holds more than it shows; null for the window. */
function scrollParent(el: HTMLElement): HTMLElement | null {
  for (let at = el.parentElement; at; at = at.parentElement) {
    if (/(auto|scroll)/.test(getComputedStyle(at).overflowY) && at.scrollHeight > at.clientHeight) return at;
  }
  return null;
}

/**
 * One shown part of a long answer. Far from view it keeps only its height:
 * the page holds the parts near the reader, not the whole answer, however
 * far they read on.
 */
function AnswerPartView({ html }: { html: string }) {
  const ref = useRef<HTMLDivElement | null>(null);
  const [farHeight, setFarHeight] = useState<number | null>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof IntersectionObserver !== 'function') return;
    const observer = new IntersectionObserver(
      ([entry]) => setFarHeight(entry.isIntersecting ? null : entry.boundingClientRect.height),
      // A view's height beyond each edge is ready before it scrolls in.
      { root: scrollParent(el), rootMargin: '100% 0px' },
    );
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  return (
    <div
      ref={ref}
      className="answer-part"
      style={farHeight === null ? undefined : { height: farHeight }}
      dangerouslySetInnerHTML={{ __html: farHeight === null ? html : '' }}
    />
  );
}

interface Shown {
  answer: RenderedAnswer;
  /** How many parts are shown. */
  count: number;
  busy: boolean;
}

const firstShown = (answer: RenderedAnswer): Shown => ({ answer, count: answer.htmlNow(0) === null ? 0 : 1, busy: false });

/**
 * An answer of any length: a part at a time, the first at once, the rest on
 * request, so rendering never holds the page.
 */
function Answer({ text, innerRef }: { text: string; innerRef: RefObject<HTMLDivElement | null> }) {
  const { t } = useTranslation();
  const answer = useMemo(() => renderedAnswer(text), [text]);
  const [shown, setShown] = useState<Shown>(() => firstShown(answer));
  const current = shown.answer === answer ? shown : firstShown(answer);
  if (current !== shown) setShown(current);

  const more = () => {
    const next = current.count;
    if (!answer.part(next)) return;
    setShown({ ...current, busy: true });
    void answer.htmlOf(next).then(() => setShown((s) => (s.answer !== answer || s.count !== next ? s : { answer, count: next + 1, busy: false })));
  };

  // The first part of a long answer comes from the worker.
  const waitingForFirst = current.count === 0;
  useEffect(() => {
    if (waitingForFirst) more();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [answer, waitingForFirst]);

  const next = answer.part(current.count);
  const single = !next && current.count === 1;

  // Parts far from view are emptied: the direction the first one gave the
  // answer is kept, not taken again from whatever part is left.
  const [direction, setDirection] = useState<{ answer: number; dir: string } | null>(null);
  const dir = direction?.answer === answer.id ? direction.dir : 'auto';
  useLayoutEffect(() => {
    const el = innerRef.current;
    if (single || dir !== 'auto' || current.count === 0 || !el) return;
    const resolved = getComputedStyle(el).direction;
    if (resolved === 'rtl' || resolved === 'ltr') setDirection({ answer: answer.id, dir: resolved });
  });

  return (
    <>
      {single ? (
        <div ref={innerRef} className="markdown result-content" dir="auto" dangerouslySetInnerHTML={{ __html: answer.htmlNow(0)! }} />
      ) : (
        <div ref={innerRef} className="markdown result-content" dir={dir}>
          {Array.from({ length: current.count }, (_, i) => (
            <AnswerPartView key={`${answer.id}-${i}`} html={answer.htmlNow(i)!} />
          ))}
        </div>
      )}
      {(current.busy || current.count === 0) && (
        <div className="answer-more">
          <Spin size="small" />
        </div>
      )}
      {next && current.count > 0 && !current.busy && (
        <div className="answer-more">
          <span className="answer-more-note">{t('workspace.agent.result.partial', { percent: shownPercent(next.start, text.length) })}</span>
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

  const [copying, setCopying] = useState(false);
  const copy = async () => {
    const raw = response?.data?.result;
    // The rendered answer is read from its parts, whole, whatever of it is shown.
    const shown = activeTab === 'results' && markdownRef.current !== null && typeof raw === 'string';
    let rendered: string | null = null;
    if (shown) {
      setCopying(true);
      rendered = await renderedAnswer(raw).readerText().finally(() => setCopying(false));
    }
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
        <Button
          className="workspace-button copy-button"
          icon={<CopyOutlined />}
          loading={copying}
          aria-label={t('workspace.agent.result.actions.copy')}
          onClick={() => void copy()}
        >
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

  // The two come over one channel, so a long answer is never behind its "success".
  useEffect(() => {
    let stops: Array<() => void> = [];
    let unmounted = false;
    void Promise.all([listenAIResponses(setResponse), listenAIStatus(setStatus)]).then((fns) => {
      // Unmounted while the listeners were being set up: let them go at once.
      if (unmounted) fns.forEach((stop) => stop());
      else stops = fns;
    });
    return () => {
      unmounted = true;
      stops.forEach((stop) => stop());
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
