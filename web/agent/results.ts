// The results view's pure rules: titles and icons of answers, the welcome
// text, and which text Copy takes.
import type { AIResult } from '../ai';

export interface ResponseRecord {
  id: string;
  agentType: string;
  outputContent: string;
  createTime: string | number | Date;
}

const HEADING = /^#\s+(.+)$/m;

/** A one-line title: the first level-one heading, else the first line; cut to `max` with "...". */
export function getResponseTitle(text: string, max = 50): string {
  const heading = HEADING.exec(text);
  const title = heading ? heading[1].trim() : text.split('\n', 1)[0].trim();
  return title.length > max ? `${title.slice(0, max - 3)}...` : title;
}

const AGENT_ICONS: Readonly<Record<string, string>> = {
  improve: 'i-lucide:wand-2',
  summarize: 'i-lucide:file-text',
  analyze: 'i-lucide:search',
  search: 'i-lucide:search',
  translate: 'i-lucide:languages',
  research: 'i-lucide:book-open',
  custom: 'i-lucide:settings',
};

export const getAgentIcon = (agentType?: string | null): string =>
  (agentType && Object.prototype.hasOwnProperty.call(AGENT_ICONS, agentType) ? AGENT_ICONS[agentType] : null) ??
  'i-lucide:message-square';

/** The text key of an agent's name over a result; none for a result without a type. */
export const agentLabelKey = (agentType?: string | null): string | null =>
  agentType ? `workspace.agent.${agentType.toLowerCase()}.label` : null;

export function toAIResult(record: ResponseRecord): AIResult {
  return {
    success: true,
    agentType: record.agentType,
    data: { result: record.outputContent, metadata: { timestamp: record.createTime } },
  };
}

type Translate = (key: string, fallback?: string) => string;

const CAPABILITIES = ['analyze', 'summarize', 'research', 'translate'] as const;

/** The Markdown shown while no answer is held, in the window's language. */
export function welcomeMarkdown(t: Translate): string {
  const capability = (name: string) =>
    `* **${t(`workspace.agent.${name}.label`)}** - ${t(`workspace.agent.${name}.description`)}`;
  return [
    `# ${t('workspace.agent.mock.welcome', 'Welcome to Tervox AI Agent')}`,
    t('workspace.agent.mock.intro', 'Your personal legal assistant powered by artificial intelligence'),
    `> ${t('workspace.agent.mock.tip', 'Select text from any document and let the AI analyze it for you')}`,
    `### ${t('workspace.agent.mock.capabilities', 'What I can do')}`,
    CAPABILITIES.map(capability).join('\n'),
    `### ${t('workspace.agent.mock.get_started', 'Getting Started')}`,
    [
      `1. ${t('workspace.agent.mock.step1', 'Copy text from any source')}`,
      `2. ${t('workspace.agent.mock.step2', 'Choose an AI action from the sidebar')}`,
      `3. ${t('workspace.agent.mock.step3', 'View and work with the results here')}`,
    ].join('\n'),
  ].join('\n\n') + '\n';
}

/**
 * What Copy puts on the clipboard: the rendered text while the result is
 * rendered on the results tab, else the raw Markdown, else nothing.
 */
export function copySource(activeTab: string, rendered: string | null, response: AIResult | null): string {
  if (activeTab === 'results' && rendered !== null) return rendered;
  const raw = response?.data?.result;
  return typeof raw === 'string' ? raw : '';
}
