// Running an agent from the agent window: the studio comes forward on its
// results view, the clipboard's current text goes to the AI service, and the
// answer reaches the studio through the client's events.
import { signedInEmail } from '../account';
import { sendAgentRequest, type AIResult, type InputRecord } from '../ai';
import { readText } from '../clipboard';
import { WINDOW_LABELS } from '../shell/common/constants';
import { showWindowTab } from '../shell/windows/windows';

/**
 * The studio view a run opens. The results view lives only while it is on
 * screen, so a run shows it rather than the dashboard.
 */
export const RESULTS_VIEW = 'agents/workspace';

export interface RunDeps {
  showStudio: () => Promise<void>;
  readText: () => Promise<InputRecord>;
  send: (agentType: string, input: InputRecord, customQuery: string | undefined, email: string, inputType: string) => Promise<AIResult>;
  email: () => string;
  log: (message: string, error: unknown) => void;
}

export const defaultRunDeps: RunDeps = {
  showStudio: () => showWindowTab(WINDOW_LABELS.PREFERENCE, RESULTS_VIEW),
  readText: async () => ({ ...(await readText()) }),
  send: (agentType, input, customQuery, email, inputType) => sendAgentRequest(agentType, input, customQuery, email, inputType),
  email: signedInEmail,
  log: (message, error) => console.error(message, error),
};

/** Brings the studio forward without waiting for it. */
function showStudio(deps: RunDeps): void {
  deps.showStudio().catch((e) => deps.log('Failed to show the results view:', e));
}

/**
 * A run straight from a row. `setRunning` carries the list's one running
 * mark; `query` is the agent's saved text or none.
 */
export async function runDirect(
  agentType: string,
  label: string,
  query: string | undefined,
  setRunning: (label: string | null) => void,
  deps: RunDeps = defaultRunDeps,
): Promise<void> {
  showStudio(deps);
  setRunning(label);
  let input: InputRecord;
  try {
    input = await deps.readText();
  } catch (e) {
    deps.log('Agent error:', e);
    setRunning(null);
    return;
  }
  await deps.send(agentType, input, query, deps.email(), 'Text_Selection');
  setRunning(null);
}

/**
 * A run from the per-run editor with its (trimmed) text. Answers whether the
 * run went out, so the editor knows to close; a clipboard that cannot be
 * read keeps it open.
 */
export async function runWithQuery(
  agentType: string,
  text: string,
  setRunning: (label: string | null) => void,
  deps: RunDeps = defaultRunDeps,
): Promise<boolean> {
  showStudio(deps);
  setRunning(null);
  let input: InputRecord;
  try {
    input = await deps.readText();
  } catch (e) {
    deps.log('Failed to save custom prompt:', e);
    return false;
  }
  await deps.send(agentType, input, text.trim(), deps.email(), 'Text_Selection');
  setRunning(null);
  return true;
}
