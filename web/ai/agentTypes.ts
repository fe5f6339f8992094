// The agents the service runs and the request forms it takes.
export const AgentType = {
  CUSTOM: 'custom',
  MY_PROMPTS: 'myprompts_agent',
  IMPROVE: 'improve',
  SUMMARIZE: 'summarize',
  ANALYZE: 'analyze',
  SEARCH: 'search',
  TRANSLATE: 'translate',
  RESEARCH: 'research',
} as const;
export type AgentType = (typeof AgentType)[keyof typeof AgentType];

export interface GenericRequest {
  userToken: string;
  userEmail: string;
  agentType: string;
  inputType: string;
  customQuery: string;
  responseLang: string;
  inputContent: string;
  [field: string]: unknown;
}

export interface AgentRequest {
  agentType: string;
  inputContent: string;
  inputType: string;
  customQuery: string;
  output_language: string;
  userEmail: string;
  userToken: string;
}

/** A clipboard read: `value` and `search` hold the same plain text. */
export interface InputRecord {
  value?: unknown;
  search?: unknown;
  [field: string]: unknown;
}

export type CustomQueries = Record<string, string>;
