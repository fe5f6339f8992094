// The agent slice of this window's clipboard store, as the page clears it.
import { clipboardStore, defaultAgentSlice } from '../shell/stores/stores';
import { logger } from '../shell/common/logger';
import { hideWindow } from '../shell/windows/windows';

/** Clears a held capture; a missing slice stays missing. */
export function resetAgentState(): void {
  const slice = clipboardStore.agent;
  if (!slice) return;
  Object.assign(slice, defaultAgentSlice());
}

/** "Close and Retry": the cleared slice (made when missing), then hidden. */
export function closeAndRetry(hide: () => void = hideWindow): void {
  try {
    logger.info("Context capture: User selected 'Close and Retry'");
    if (clipboardStore.agent) Object.assign(clipboardStore.agent, defaultAgentSlice());
    else clipboardStore.agent = defaultAgentSlice();
    hide();
    logger.info('Context capture: Reset state and closed window');
  } catch (e) {
    logger.error('Error in try again operation', e);
  }
}

export interface AgentView {
  showSummary: boolean;
  showList: boolean;
}

/** What the page shows for a slice; a missing slice counts as cleared. */
export function agentView(slice: typeof clipboardStore.agent): AgentView {
  const captured = !!slice?.contextCaptured;
  return {
    showSummary: captured && !!slice?.capturedContent,
    showList: captured && !slice?.showNoSelectionDialog,
  };
}
