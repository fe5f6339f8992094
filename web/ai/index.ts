// The AI service, for the features: the request forms, the answers every
// window hears, and the log of answers kept in the page's local storage.
export * from './agentTypes';
export * from './aiClient';
export * from './aiReply';
export * from './responseLog';
export { exposeAIForTests } from './testHooks';
