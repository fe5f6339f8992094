// The studio's results view: the answer of the last AI request as rendered
// Markdown under its agent's name, the recent answers, Copy and Activate.
import { useEffect, useMemo, useRef, useState, type RefObject } from 'react';
import { App, Button, Spin } from 'antd';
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
import { latestResponse, latestStatus } from './latestResults';
import { renderMarkdown, renderedText } from './markdown';
import { RESPONSES_STORE_CHANGED, simpleApiResponsesStore } from './responsesStore';
import { agentLabelKey, copySource, getAgentIcon, getResponseTitle, toAIResult, welcomeMarkdown, type ResponseRecord } from './results';
import './workspace.css';

function Markdown({ text, innerRef }: { text: string; innerRef?: RefObject<HTMLDivElement | null> }) {
  const html = useMemo(() => renderMarkdown(text), [text]);
  return <div ref={innerRef} className="markdown result-content" dir="auto" dangerouslySetInnerHTML={{ __html: html }} />;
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
            <Markdown text={text} innerRef={markdownRef} />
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
}

export function WorkspaceFooter({ response, activeTab, markdownRef }: WorkspaceFooterProps) {
  const { t } = useTranslation();
  const { message, modal } = App.useApp();

  const copy = () => {
    const rendered = markdownRef.current ? renderedText(markdownRef.current) : null;
    const text = copySource(activeTab, rendered, response);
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
interface ResponsePayload {
  response?: AIResult;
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
    const next = m.payload?.status;
    if (typeof next === 'string' && (next as string) !== '') setStatus(next);
  });
  useAppEvent<ResponsePayload>(AI_EVENTS.RESPONSE_UPDATED, (m) => {
    if (m.payload?.response) setResponse(m.payload.response);
  });
  useAppEvent(RESPONSES_STORE_CHANGED, () => {
    const selected = simpleApiResponsesStore.getSelectedResponse();
    if (!selected) return;
    setResponse(toAIResult(selected));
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
        <WorkspaceFooter response={response} activeTab={activeTab} markdownRef={markdownRef} />
      </div>
    </div>
  );
}
