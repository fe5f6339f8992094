// The agent list's seven rows and the rules of saved and per-run queries.
import type { CustomQueries } from '../ai';

export type AgentKind = 'query-required' | 'prompt-choice' | 'direct';

export interface AgentRow {
  icon: string;
  labelKey: string;
  label: string;
  descriptionKey: string;
  description: string;
  agentType: string;
  kind: AgentKind;
}

const row = (name: string, icon: string, agentType: string, kind: AgentKind, label: string, description: string): AgentRow => ({
  icon,
  labelKey: `agent.defaultview.${name}.label`,
  label,
  descriptionKey: `agent.defaultview.${name}.description`,
  description,
  agentType,
  kind,
});

export const AGENT_ROWS: readonly AgentRow[] = [
  // The service knows My Agent as "auto_agent", which the client's type list lacks.
  row('myagent', 'i-lucide:search', 'auto_agent', 'query-required', 'My Agent', 'Your personalized AI assistant'),
  row('custom', 'i-lucide:settings', 'custom', 'query-required', 'Custom', 'Perform custom operations on content'),
  row('myprompts_agent', 'i-lucide:list', 'myprompts_agent', 'prompt-choice', 'My Prompts', 'Use your saved prompts'),
  row('improve', 'i-lucide:wand-2', 'improve', 'direct', 'Improve', 'Enhance and optimize your writing'),
  row('translate', 'i-lucide:languages', 'translate', 'direct', 'Translate', 'Convert text between languages'),
  row('summarize', 'i-lucide:file-text', 'summarize', 'direct', 'Summarize', 'Create a concise summary of text'),
  row('research', 'i-lucide:book-open', 'research', 'direct', 'Research', 'Gather detailed information on a topic'),
];

export const QUERY_REQUIRED_TYPES: ReadonlySet<string> = new Set(
  AGENT_ROWS.filter((r) => r.kind === 'query-required').map((r) => r.agentType),
);

export const rowOfType = (agentType: string): AgentRow | undefined => AGENT_ROWS.find((r) => r.agentType === agentType);

export const isBlank = (text: string | null | undefined): boolean => (text ?? '').trim() === '';

/** The map after a save: the trimmed text under the type, or the type gone when the text is blank. */
export function withSavedQuery(map: CustomQueries, agentType: string, text: string): CustomQueries {
  const next = { ...map };
  if (isBlank(text)) delete next[agentType];
  else next[agentType] = text.trim();
  return next;
}

/** The custom query a direct run sends: the saved text, or none. */
export const directRunQuery = (map: CustomQueries, agentType: string): string | undefined =>
  Object.prototype.hasOwnProperty.call(map, agentType) ? map[agentType] : undefined;

/** What the editor's text field starts with for a type. */
export const savedText = (map: CustomQueries, agentType: string): string => directRunQuery(map, agentType) ?? '';

export interface EditorState {
  agentType: string;
  perExecution: boolean;
  variant: 'myprompts' | null;
  text: string;
  selectedPromptId: string;
}

/** The editor's text is missing a query its agent needs for this run. */
export const needsQuery = (e: EditorState): boolean => e.perExecution && QUERY_REQUIRED_TYPES.has(e.agentType) && isBlank(e.text);

/** Save and Activate are held back in the per-run editor until it has what the run needs. */
export const runButtonsDisabled = (e: EditorState): boolean =>
  needsQuery(e) || (e.variant === 'myprompts' && e.selectedPromptId === '');

export type InstructionKey =
  | 'agent.defaultview.customization.perExecutionDescription'
  | 'agent.defaultview.myprompts_agent.edit_prompt'
  | 'agent.defaultview.myprompts_agent.prompt_instruction'
  | 'agent.defaultview.customization.editDescription';

export function instructionKey(e: EditorState): InstructionKey {
  if (e.perExecution && QUERY_REQUIRED_TYPES.has(e.agentType)) return 'agent.defaultview.customization.perExecutionDescription';
  if (e.variant === 'myprompts') {
    return e.selectedPromptId !== ''
      ? 'agent.defaultview.myprompts_agent.edit_prompt'
      : 'agent.defaultview.myprompts_agent.prompt_instruction';
  }
  return 'agent.defaultview.customization.editDescription';
}

/** The text field shows except while the prompt choice has no prompt chosen. */
export const showsTextField = (e: EditorState): boolean => !(e.variant === 'myprompts' && e.selectedPromptId === '');
