// The agent window's capture: what the shortcut took from the application in
// front. It lives in this window only and is never saved.
import { proxy } from 'valtio';
import { type CaptureState, emptyCapture } from '../clipboard';
import { logger } from '../shell/common/logger';
import { hideWindow } from '../shell/windows/windows';

export const captureState = proxy<CaptureState>(emptyCapture());

/** Clears a held capture. */
export function resetAgentState(): void {
  Object.assign(captureState, emptyCapture());
}

/** "Close and Retry": the capture cleared, then the window hidden. */
export function closeAndRetry(hide: () => void = hideWindow): void {
  try {
    logger.info("Context capture: User selected 'Close and Retry'");
    Object.assign(captureState, emptyCapture());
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

/** What the page shows for a capture. */
export function agentView(state: CaptureState): AgentView {
  const captured = state.contextCaptured;
  return {
    showSummary: captured && !!state.capturedContent,
    showList: captured && !state.showNoSelectionDialog,
  };
}
