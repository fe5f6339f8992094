// The prompt tools' requests to the AI service and what each answer shows.
import type { AIResult, GenericRequest } from '../ai';

export type ToolKind = 'improve' | 'generate';

export const TOOL_AGENT: Record<ToolKind, string> = { improve: 'prompt_improver', generate: 'prompt_generator' };
const TOOL_ERROR: Record<ToolKind, string> = {
  improve: 'workspace.prompts.tools.improve_error',
  generate: 'workspace.prompts.tools.generate_error',
};
const FAILURE_LOG: Record<ToolKind, string> = { improve: 'Failed to improve prompt:', generate: 'Failed to generate prompt:' };

export interface ToolContext {
  token: string | null;
  email: string | null | undefined;
  language: string | null | undefined;
}

/** The request, fields in the service's order; none without a sign-in. */
export function buildToolRequest(kind: ToolKind, text: string, ctx: ToolContext): GenericRequest | null {
  if (!ctx.token || !ctx.email) return null;
  return {
    userToken: ctx.token,
    userEmail: ctx.email,
    agentType: TOOL_AGENT[kind],
    inputType: 'Text_Entered',
    customQuery: '',
    responseLang: ctx.language || 'en-US',
    inputContent: text.trim(),
  };
}

/** An answer replaces the box's text; an error is shown beside it and the text stays. */
export type ToolOutcome = { answer: string } | { error: string };

type Translate = (key: string) => string;

export async function runTool(
  kind: ToolKind,
  text: string,
  ctx: ToolContext,
  send: (request: GenericRequest) => Promise<AIResult>,
  t: Translate,
): Promise<ToolOutcome | null> {
  if (text.trim() === '') return null;
  const request = buildToolRequest(kind, text, ctx);
  if (!request) return { error: t('workspace.prompts.tools.auth_error') };
  const failure = (detail: string) => ({ error: `${t('workspace.prompts.tools.error')}: ${detail}` });
  try {
    const result = await send(request);
    if (result?.success && result.data) return { answer: String(result.data.result ?? '').replaceAll('\\n', '\n') };
    return failure(result?.data?.result || t(TOOL_ERROR[kind]));
  } catch (e) {
    console.error(FAILURE_LOG[kind], e);
    const message = e instanceof Error ? e.message : typeof e === 'string' ? e : '';
    return failure(message || t('workspace.prompts.tools.unknown_error'));
  }
}
