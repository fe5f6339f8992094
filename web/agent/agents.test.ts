import { describe, expect, it } from 'vitest';
import { AGENT_ROWS, directRunQuery, instructionKey, runButtonsDisabled, showsTextField, withSavedQuery, type EditorState } from './agents';

describe('the agent rows', () => {
  it('are the seven agents in order, My Agent sent as "auto_agent"', () => {
    expect(AGENT_ROWS.map((r) => [r.agentType, r.kind])).toEqual([
      ['auto_agent', 'query-required'],
      ['custom', 'query-required'],
      ['myprompts_agent', 'prompt-choice'],
      ['improve', 'direct'],
      ['translate', 'direct'],
      ['summarize', 'direct'],
      ['research', 'direct'],
    ]);
  });
});

describe('saving custom instructions', () => {
  it.each([
    ['a text is saved trimmed', { improve: 'old' }, 'improve', '  be brief \n', { improve: 'be brief' }],
    ['an empty text drops the key', { improve: 'old', custom: 'keep' }, 'improve', '', { custom: 'keep' }],
    ['a text of spaces drops the key', { improve: 'old' }, 'improve', ' \t\n ', {}],
    ['a blank save of a type never saved changes nothing', { custom: 'keep' }, 'research', '   ', { custom: 'keep' }],
    ['other types are kept', { a: '1', b: '2' }, 'b', 'new', { a: '1', b: 'new' }],
  ])('%s', (_, map, type, text, expected) => {
    const before = structuredClone(map);
    expect(withSavedQuery(map, type, text)).toEqual(expected);
    expect(map).toEqual(before); // the list's copy is replaced, not changed
  });

  it.each([
    ['nothing saved', {}, 'summarize', undefined],
    ['a saved text', { summarize: 'in three lines' }, 'summarize', 'in three lines'],
    ['a key of the object prototype is not a saved text', {}, 'constructor', undefined],
  ])('a direct run sends: %s', (_, map, type, expected) => {
    expect(directRunQuery(map, type)).toBe(expected);
  });
});

describe('the editor', () => {
  const editor = (e: Partial<EditorState>): EditorState => ({ agentType: 'custom', perExecution: true, variant: null, text: '', selectedPromptId: '', ...e });

  it.each([
    ['per run, query required, blank', editor({ text: '  ' }), true, 'agent.defaultview.customization.perExecutionDescription', true],
    ['per run, query required, a text', editor({ text: 'x' }), false, 'agent.defaultview.customization.perExecutionDescription', true],
    ['saved instructions of a query-required agent, blank', editor({ perExecution: false }), false, 'agent.defaultview.customization.editDescription', true],
    ['saved instructions of a direct agent', editor({ agentType: 'improve', perExecution: false }), false, 'agent.defaultview.customization.editDescription', true],
    ['My Prompts, nothing chosen', editor({ agentType: 'myprompts_agent', variant: 'myprompts' }), true, 'agent.defaultview.myprompts_agent.prompt_instruction', false],
    ['My Prompts, chosen then emptied', editor({ agentType: 'myprompts_agent', variant: 'myprompts', selectedPromptId: '1' }), false, 'agent.defaultview.myprompts_agent.edit_prompt', true],
    ['saved instructions of My Prompts', editor({ agentType: 'myprompts_agent', perExecution: false }), false, 'agent.defaultview.customization.editDescription', true],
  ])('%s', (_, e, disabled, instruction, textField) => {
    expect(runButtonsDisabled(e)).toBe(disabled);
    expect(instructionKey(e)).toBe(instruction);
    expect(showsTextField(e)).toBe(textField);
  });
});
