// The agent, for the rest of the front end: its results as other windows hear
// them, and its window and workspace page, loaded when first shown.
export { followAgentResults } from './latestResults';
export const loadAgentWindow = async () => (await import('./Agent')).Agent;
export const loadWorkspace = async () => (await import('./Workspace')).Workspace;
export { captureState } from './agentState';
