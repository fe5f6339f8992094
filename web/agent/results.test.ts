import { describe, expect, it } from 'vitest';
import { agentLabelKey, copySource, getAgentIcon, getResponseTitle, toAIResult, welcomeMarkdown } from './results';

describe('the title of a response', () => {
  const sixty = 'x'.repeat(60);
  const fifty = 'y'.repeat(50);
  it.each([
    ['a level-one heading on line 3 wins over the first line', 'A plain sentence.\n\n# The Heading  \nbody', 'The Heading'],
    ['a level-two heading is no heading: the first line', '## Section\ntext', '## Section'],
    ['60 characters become 47 and "..."', sixty, `${'x'.repeat(47)}...`],
    ['exactly 50 characters stay whole', fifty, fifty],
    ['a "#" alone, then words on the next line', '#\nwords here', 'words here'],
    ['the first line is trimmed', '   lead line  \nrest', 'lead line'],
    ['an empty text gives an empty title', '', ''],
  ])('%s', (_, text, title) => {
    expect(getResponseTitle(text)).toBe(title);
  });

  it('takes a smaller limit', () => {
    expect(getResponseTitle('abcdefghij', 8)).toBe('abcde...');
  });
});

describe('the agent of a response', () => {
  it.each([
    ['improve', 'i-lucide:wand-2', 'workspace.agent.improve.label'],
    ['summarize', 'i-lucide:file-text', 'workspace.agent.summarize.label'],
    ['analyze', 'i-lucide:search', 'workspace.agent.analyze.label'],
    ['search', 'i-lucide:search', 'workspace.agent.search.label'],
    ['translate', 'i-lucide:languages', 'workspace.agent.translate.label'],
    ['research', 'i-lucide:book-open', 'workspace.agent.research.label'],
    ['custom', 'i-lucide:settings', 'workspace.agent.custom.label'],
    ['myprompts_agent', 'i-lucide:message-square', 'workspace.agent.myprompts_agent.label'],
    ['Doc_Instructions', 'i-lucide:message-square', 'workspace.agent.doc_instructions.label'],
    ['toString', 'i-lucide:message-square', 'workspace.agent.tostring.label'],
    ['', 'i-lucide:message-square', null],
    [undefined, 'i-lucide:message-square', null],
  ])('%s', (type, icon, key) => {
    expect(getAgentIcon(type)).toBe(icon);
    expect(agentLabelKey(type)).toBe(key);
  });
});

describe('what Copy takes', () => {
  const response = { success: true, data: { result: '**bold** word', metadata: {} } };
  it.each([
    ['the rendered text on the results tab', 'results', 'bold word', response, 'bold word'],
    ['an empty rendering, no other source', 'results', '', response, ''],
    ['the Markdown on the recent tab', 'recent', 'bold word', response, '**bold** word'],
    ['the Markdown while nothing is rendered (spinner)', 'results', null, response, '**bold** word'],
    ['nothing without a response', 'results', null, null, ''],
  ])('%s', (_, tab, rendered, held, expected) => {
    expect(copySource(tab, rendered, held)).toBe(expected);
  });
});

it('turns a saved record into a result', () => {
  expect(toAIResult({ id: '1', agentType: 'translate', outputContent: '# T', createTime: '2026-01-02 03:04:05' })).toEqual({
    success: true,
    agentType: 'translate',
    data: { result: '# T', metadata: { timestamp: '2026-01-02 03:04:05' } },
  });
});

it('writes the welcome text as blocks of Markdown', () => {
  const md = welcomeMarkdown((key, fallback) => fallback || key);
  expect(md).toBe(
    [
      '# Welcome to Tervox AI Agent',
      'Your personal legal assistant powered by artificial intelligence',
      '> Select text from any document and let the AI analyze it for you',
      '### What I can do',
      [
        '* **workspace.agent.analyze.label** - workspace.agent.analyze.description',
        '* **workspace.agent.summarize.label** - workspace.agent.summarize.description',
        '* **workspace.agent.research.label** - workspace.agent.research.description',
        '* **workspace.agent.translate.label** - workspace.agent.translate.description',
      ].join('\n'),
      '### Getting Started',
      '1. Copy text from any source\n2. Choose an AI action from the sidebar\n3. View and work with the results here',
    ].join('\n\n') + '\n',
  );
});
