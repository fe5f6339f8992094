// The agent window's body while it holds a capture: seven agents, the
// editors of their saved and per-run instructions, and the runs.
import { useEffect, useState } from 'react';
import { Button, Input, Select, Spin, Tooltip } from 'antd';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { loadCustomQueries, saveCustomQueries, type CustomQueries } from '../ai';
import { Icon } from '../shell/components/Icon';
import { sideOf, textBoxDir, useDirection } from '../shell/theme/direction';
import { promptsStore } from '../prompts';
import {
  AGENT_ROWS,
  directRunQuery,
  instructionKey,
  needsQuery,
  rowOfType,
  runButtonsDisabled,
  savedText,
  showsTextField,
  withSavedQuery,
  type AgentRow,
  type EditorState,
} from './agents';
import { runDirect, runWithQuery } from './run';

interface Prompt {
  id: string;
  title: string;
  content: string;
}

const INSTRUCTION_DEFAULTS: Record<ReturnType<typeof instructionKey>, string> = {
  'agent.defaultview.customization.perExecutionDescription': 'Please enter a custom query for this execution.',
  'agent.defaultview.myprompts_agent.edit_prompt': 'Edit or confirm the prompt below before submitting.',
  'agent.defaultview.myprompts_agent.prompt_instruction': 'Select a prompt from your collection to use.',
  'agent.defaultview.customization.editDescription': 'Custom instructions for this AI action.',
};

export function AgentList() {
  const { t } = useTranslation();
  const { direction } = useDirection();
  const { prompts } = useSnapshot(promptsStore) as unknown as { prompts: readonly Prompt[] };
  const [customQueries, setCustomQueries] = useState<CustomQueries>({});
  const [runningAgent, setRunningAgent] = useState<string | null>(null);
  const [hoveredAgent, setHoveredAgent] = useState<string | null>(null);
  const [editor, setEditor] = useState<EditorState | null>(null);

  useEffect(() => {
    let live = true;
    void loadCustomQueries().then((map) => live && setCustomQueries(map));
    return () => {
      live = false;
    };
  }, []);

  const label = (row: AgentRow) => t(row.labelKey, row.label);
  const closeEditor = () => setEditor(null);

  const clickRow = (row: AgentRow) => {
    if (row.kind === 'query-required') {
      setEditor({ agentType: row.agentType, perExecution: true, variant: null, text: savedText(customQueries, row.agentType), selectedPromptId: '' });
    } else if (row.kind === 'prompt-choice') {
      setEditor({ agentType: row.agentType, perExecution: true, variant: 'myprompts', text: '', selectedPromptId: '' });
    } else {
      void runDirect(row.agentType, label(row), directRunQuery(customQueries, row.agentType), setRunningAgent);
    }
  };

  const openSettings = (row: AgentRow) =>
    setEditor({ agentType: row.agentType, perExecution: false, variant: null, text: savedText(customQueries, row.agentType), selectedPromptId: '' });

  if (editor) {
    const row = rowOfType(editor.agentType)!;
    const update = (change: Partial<EditorState>) => setEditor((e) => (e ? { ...e, ...change } : e));

    const selectPrompt = (id: string | undefined | null) => {
      if (!id) {
        update({ selectedPromptId: '', text: '' });
        return;
      }
      const prompt = promptsStore.prompts.find((p) => (p as unknown as Prompt).id === id) as unknown as Prompt | undefined;
      if (!prompt) {
        console.log('No prompt found with ID:', id);
        return;
      }
      update({ selectedPromptId: prompt.id, text: prompt.content });
    };

    const save = async () => {
      const next = withSavedQuery(customQueries, editor.agentType, editor.text);
      if (editor.perExecution) {
        // The per-run editor closes at once; a failed write goes to the native log.
        void saveCustomQueries(next);
        setCustomQueries(next);
        closeEditor();
        return;
      }
      try {
        await saveCustomQueries(next);
        setCustomQueries(next);
        closeEditor();
      } catch (e) {
        console.error('Failed to save custom prompt:', e);
      }
    };

    const activate = async () => {
      if (needsQuery(editor)) return;
      if (await runWithQuery(editor.agentType, editor.text, setRunningAgent)) closeEditor();
    };

    const error = needsQuery(editor);
    const disabled = runButtonsDisabled(editor);
    const key = instructionKey(editor);
    return (
      <div className="agent-editor" data-testid="agent-editor">
        <div className="agent-editor-header">
          <Button
            shape="circle"
            className="agent-editor-back"
            aria-label={t('agent.defaultview.customization.backButtonAriaLabel', 'Back to actions')}
            icon={<Icon name={sideOf('start', direction) === 'left' ? 'i-lucide:arrow-left' : 'i-lucide:arrow-right'} size={20} />}
            onClick={closeEditor}
          />
          <div className="agent-editor-title">
            <Icon name={row.icon} size={20} className="text-primary" />
            <span>{label(row)}</span>
          </div>
        </div>
        <div className="agent-editor-main">
          {editor.variant === 'myprompts' && (
            <Select
              className="w-full"
              allowClear
              placeholder={t('agent.defaultview.customization.promptDropdownPlaceholder', 'Select a prompt')}
              value={editor.selectedPromptId}
              onChange={(v) => selectPrompt(v as string | undefined)}
              onClear={() => selectPrompt(undefined)}
              options={[
                { value: '', label: t('agent.defaultview.myprompts_agent.select_prompt', 'Select your prompt...'), disabled: true },
                ...prompts.map((p) => ({ value: p.id, label: p.title })),
              ]}
              data-testid="prompt-select"
            />
          )}
          <div className="agent-editor-instruction">{t(key, INSTRUCTION_DEFAULTS[key])}</div>
          {showsTextField(editor) && (
            <>
              <Input.TextArea
                className={`agent-query${error ? ' agent-query-error' : ''}`}
                dir={textBoxDir(editor.text, direction)}
                value={editor.text}
                placeholder={t('agent.defaultview.customization.promptPlaceholder', 'Enter your custom instructions here...')}
                onChange={(e) => update({ text: e.target.value })}
                data-testid="agent-query"
              />
              {error && (
                <div className="agent-query-error-text">
                  {t('agent.defaultview.customization.requiredQueryError', 'A custom query is required for this agent type.')}
                </div>
              )}
            </>
          )}
        </div>
        <div className="agent-editor-footer">
          {editor.perExecution ? (
            <>
              <Button className="agent-footer-button" disabled={disabled} onClick={() => void save()}>
                {t('agent.defaultview.customization.saveButton', 'Save')}
              </Button>
              <Button className="agent-footer-button" type="primary" disabled={disabled} onClick={() => void activate()}>
                {t('agent.defaultview.activate', 'Activate Agent')}
              </Button>
            </>
          ) : (
            <Button className="agent-footer-button" type="primary" onClick={() => void save()}>
              {t('agent.defaultview.customization.saveButton', 'Save')}
            </Button>
          )}
        </div>
      </div>
    );
  }

  return (
    <div className="agent-list" data-testid="agent-list">
      {AGENT_ROWS.map((row) => {
        const name = label(row);
        const hovered = hoveredAgent === name;
        return (
          <div
            key={row.agentType}
            title={
              row.kind === 'query-required'
                ? t('agent.defaultview.customization.requiredQueryTooltip', 'This agent type requires a custom query for each execution')
                : undefined
            }
            className={`agent-row${hovered ? ' agent-row-hovered' : ''}${runningAgent === name ? ' agent-row-running' : ''}`}
            data-agent-type={row.agentType}
            onMouseEnter={() => setHoveredAgent(name)}
            onMouseLeave={() => setHoveredAgent(null)}
            onClick={() => clickRow(row)}
          >
            <span
              className="agent-row-icon"
              onClick={(e) => {
                if (!hovered) return;
                e.stopPropagation();
                openSettings(row);
              }}
              data-testid="agent-settings"
            >
              <Icon name={hovered ? 'i-lucide:edit-3' : row.icon} size={17} />
            </span>
            <span className="agent-row-label">{name}</span>
            <Tooltip title={t(row.descriptionKey, row.description)}>
              <Icon name="i-lucide:info" size={14} className="agent-row-info" />
            </Tooltip>
            {runningAgent === name && <Spin size="small" className="agent-row-spinner" />}
          </div>
        );
      })}
    </div>
  );
}
