// Captures the selection of the application in front for the AI agent: the
// selection that application holds, when it says; else read the clipboard,
// have that application copy, read again and compare. What its owner marks
// as a secret is never read, shown or sent.
import { isMarked } from '../platform/clipboard';
import { emit } from '../platform/core';
import { invokeCopy } from '../platform/paste';
import { APP_EVENTS, WINDOW_LABELS } from '../shell/common/constants';
import { logger } from '../shell/common/logger';
import { delay, positionWindow, showWindow } from '../shell/windows/windows';
import { imageFilePath } from './historyImages';
import { readClipboard, readText, recognizeImage, type ReadEntry } from './read';

// The white space that separates words and that trimming removes.
const WS = '\\u0009-\\u000D\\u0020\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000\\uFEFF';
const EDGES = new RegExp(`^[${WS}]+|[${WS}]+$`, 'g');
const WORD = new RegExp(`[^${WS}]+`, 'g');

/** What the agent capture found: the second clipboard read and where it came from. */
export type CapturedContent = ReadEntry & {
  metadata: { sourceApp: string; windowTitle: string; timestamp: string; wordCount?: number };
};

/** Where a capture reports how it goes and what it found; the agent window holds it. */
export interface CaptureState {
  contextCaptured: boolean;
  capturedContent: CapturedContent | null;
  showNoSelectionDialog: boolean;
  captureInProgress: boolean;
}

export const trimSpace = (text: string) => text.replace(EDGES, '');
export const countWords = (text: string) => (text.match(WORD) ?? []).length;

type Content = Pick<ReadEntry, 'type' | 'value' | 'count'> | null | undefined;

export function hasContentChanged(before: Content, after: Content): boolean {
  if (!before || !after) return false;
  if (before.type !== after.type) return true;
  if (before.type === 'text') {
    const a = trimSpace(after.value);
    return trimSpace(before.value) !== a && a !== '';
  }
  return before.count !== after.count;
}

export function isValidContent(content: Content): boolean {
  if (!content) return false;
  if (!(content.count > 0) || !content.type) return false;
  return content.type !== 'text' || trimSpace(content.value) !== '';
}

export function getActiveAppInfo() {
  logger.debug('Active app info requested');
  return { appName: 'Application', windowTitle: '' };
}

/** A window with no capture held. */
export function emptyCapture(): CaptureState {
  return { contextCaptured: false, capturedContent: null, showNoSelectionDialog: false, captureInProgress: false };
}

const details = (c: ReadEntry | null) => ({ hasContent: !!c, type: c?.type, count: c?.count });

/** What a read found: the content, or that its owner marked it a secret (never read). */
type Found = { entry: ReadEntry | null; marked: boolean };

// The marks are looked at before any text is asked for.
async function readUnmarked(): Promise<Found> {
  if (await isMarked()) return { entry: null, marked: true };
  return { entry: await readClipboard(), marked: false };
}

export async function captureAgentContext(state: CaptureState): Promise<void> {
  logger.info('Shortcut.agent process: Starting context capture');
  Object.assign(state, emptyCapture(), { captureInProgress: true });
  try {
    logger.debug('Context capture: Reading clipboard content BEFORE copy operation');
    // A clipboard with nothing readable, or a marked one, counts as empty:
    // the selection about to be copied is still what the user wants.
    const before = (await readUnmarked().catch(() => null))?.entry ?? null;
    logger.debug('Context capture: Initial clipboard content details', details(before));

    logger.debug('Context capture: Executing copy operation');
    // The shortcut's own key events are still reaching the application in front.
    await delay(50);
    logger.info('Shortcut.agent process: Invoking copy plugin');
    const taken = await invokeCopy();
    let found: Found;
    // The selection the application holds is what the user selected, even
    // when it equals what the clipboard held already.
    let held = false;
    if (taken && 'marked' in taken) {
      found = { entry: null, marked: true };
    } else if (taken && 'selection' in taken) {
      found = { entry: { ...(await readText(undefined, Promise.resolve(taken.selection))), type: 'text' }, marked: false };
      held = true;
    } else {
      // The copy key is sent, not answered: the application takes the clipboard a moment later.
      await delay(100);
      logger.debug('Context capture: Reading clipboard content');
      found = await readUnmarked();
    }
    const after = found.entry;
    if (found.marked) logger.info('Context capture: A marked selection was not used');
    logger.debug('Context capture: New clipboard content details', details(after));

    const changed = held || (after !== null && (before === null ? true : hasContentChanged(before, after)));
    logger.debug('Context capture: Content changed detection', {
      contentChanged: changed,
      beforeType: before?.type,
      afterType: after?.type,
      beforeCount: before?.count,
      afterCount: after?.count,
    });
    const valid = changed && isValidContent(after);
    logger.debug('Context capture: Content validation', { hasValidContent: valid });

    const { appName, windowTitle } = getActiveAppInfo();
    logger.debug('Context capture: Active application info', { appName, windowTitle });

    let content: CapturedContent | null = null;
    if (valid && after?.type === 'image') {
      // The history fills an image's text in later; the agent needs it now.
      const path = imageFilePath(after.value);
      if (path) after.search = await recognizeImage(path);
    }
    if (valid && after) {
      const metadata: CapturedContent['metadata'] = { sourceApp: appName, windowTitle, timestamp: new Date().toISOString() };
      if (after.type === 'text') metadata.wordCount = countWords(after.value);
      content = { ...after, metadata };
      logger.debug('Context capture: Enhanced content with metadata', metadata);
    }

    // The store wraps what it is given in place; the event needs plain data,
    // which the page's channel can send (a wrapped object leaves it unanswered).
    const stored = content && structuredClone(content);
    Object.assign(state, { contextCaptured: valid, capturedContent: stored, showNoSelectionDialog: !valid, captureInProgress: false });
    await emit(APP_EVENTS.AGENT_CONTEXT_CAPTURE, { success: valid, content });
    showWindow(WINDOW_LABELS.AGENT);
    await positionWindow(WINDOW_LABELS.AGENT);
    logger.info(`Shortcut.agent process: Context capture ${valid ? 'successful' : 'failed'}`, {
      contentChanged: changed,
      hasValidContent: valid,
      contentType: after?.type,
      contentCount: after?.count,
    });
  } catch (error) {
    logger.error('Failed to capture context and show agent window', error);
    Object.assign(state, emptyCapture(), { showNoSelectionDialog: true });
    showWindow(WINDOW_LABELS.AGENT);
  }
}
