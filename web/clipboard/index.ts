// The clipboard, for the rest of the front end: its settings and card
// buttons, reading it, the agent's capture, and the panel, loaded when its
// window shows it.
export { clipboardStore, defaultClipboardStore, type OperationKey } from './clipboardStore';
export { OPERATION_BUTTONS, buttonsOf, dragButton, moveToShown, moveToUnused, type OperationButton } from './operationButtons';
export { readText } from './read';
export { kindOf, type EntryKind, type EntryType } from './entry';
export { captureAgentContext, emptyCapture, type CaptureState, type CapturedContent } from './agentCapture';
export const loadPanel = async () => (await import('./Panel')).Panel;
