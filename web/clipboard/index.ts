// The clipboard, for the rest of the front end: reading it, the agent's
// capture, and the panel, loaded when its window shows it.
export { readText } from './read';
export { captureAgentContext } from './agentCapture';
export const loadPanel = async () => (await import('./Panel')).Panel;
