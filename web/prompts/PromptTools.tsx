// The prompt tools: the improver and the generator send the user's text to
// the AI service and put its answer in the text box.
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { TOKEN_KEY, authStore } from '../account';
import { sendGenericRequest } from '../ai';
import { writeText } from '../platform/clipboard';
import { Icon } from '../shell/components/Icon';
import { globalStore } from '../shell/stores/stores';
import { textBoxDir, useDirection } from '../shell/theme/direction';
import { PageHeader } from '../shell/components/blocks';
import { startPromptToolsTour } from './tours';
import { runTool, type ToolKind } from './promptTools';
import './prompts.css';

interface ToolState {
  text: string;
  busy: boolean;
  done: boolean;
  error: string | null;
}

const INITIAL: ToolState = { text: '', busy: false, done: false, error: null };
const INDIGO = 'rgb(79 70 229)';

// The card's own greys, and their dark counterparts so that the card does not stay white in the dark theme.
const LOOK = {
  light: { card: '#ffffff', text: '#111827', border: '#e5e7eb', field: '#d1d5db', bar: '#f3f4f6', muted: '#4b5563', description: '#6b7280', idle: '#e5e7eb', idleText: '#9ca3af', shadow: 'rgba(0, 0, 0, 0.08)' },
  dark: { card: '#1f1f1f', text: '#f3f4f6', border: '#374151', field: '#4b5563', bar: '#111827', muted: '#d1d5db', description: '#9ca3af', idle: '#374151', idleText: '#9ca3af', shadow: 'rgba(0, 0, 0, 0.4)' },
};

const TEXTS: Record<ToolKind, Record<'tab' | 'title' | 'description' | 'placeholder' | 'button' | 'busy', string>> = {
  improve: {
    tab: 'improve_tab',
    title: 'improver_title',
    description: 'improver_description',
    placeholder: 'improve_placeholder',
    button: 'improve_button',
    busy: 'improving',
  },
  generate: {
    tab: 'generate_tab',
    title: 'generator_title',
    description: 'generator_description',
    placeholder: 'generate_placeholder',
    button: 'generate_button',
    busy: 'generating',
  },
};

export function PromptTools() {
  const { t } = useTranslation();
  const tt = (key: string) => t(`workspace.prompts.tools.${key}`);
  const { language, isDark } = useSnapshot(globalStore).appearance;
  const look = LOOK[isDark ? 'dark' : 'light'];
  const { direction } = useDirection();
  const [active, setActive] = useState<ToolKind>('improve');
  const [tools, setTools] = useState<Record<ToolKind, ToolState>>({ improve: INITIAL, generate: INITIAL });
  const [copied, setCopied] = useState(false);
  const mounted = useRef(true);
  const timers = useRef<Array<ReturnType<typeof setTimeout>>>([]);

  useEffect(() => {
    const cancelTour = startPromptToolsTour();
    mounted.current = true;
    return () => {
      cancelTour();
      mounted.current = false;
      timers.current.forEach(clearTimeout);
    };
  }, []);

  const patch = (kind: ToolKind, change: Partial<ToolState>) =>
    mounted.current && setTools((all) => ({ ...all, [kind]: { ...all[kind], ...change } }));

  const run = async (kind: ToolKind) => {
    const text = tools[kind].text;
    if (text.trim() === '') return;
    patch(kind, { busy: true, done: false, error: null });
    try {
      const outcome = await runTool(
        kind,
        text,
        { token: localStorage.getItem(TOKEN_KEY), email: authStore.userInfo?.email, language },
        sendGenericRequest,
        (key) => t(key),
      );
      if (outcome && 'answer' in outcome) patch(kind, { text: outcome.answer, done: true });
      else if (outcome) patch(kind, { error: outcome.error });
    } finally {
      patch(kind, { busy: false });
    }
  };

  const copy = (text: string) => {
    void writeText(text).catch(() => {});
    setCopied(true);
    timers.current.push(setTimeout(() => mounted.current && setCopied(false), 2000));
  };

  const tool = tools[active];
  const texts = TEXTS[active];
  const disabled = tool.busy || tool.text.trim() === '';

  const tab = (kind: ToolKind, icon: string) => {
    const on = active === kind;
    return (
      <button
        type="button"
        className={`tools-tab tools-tab-${kind} flex flex-1 items-center justify-center`}
        aria-pressed={on}
        onClick={() => setActive(kind)}
        style={{
          gap: 8,
          border: 'none',
          cursor: 'pointer',
          padding: '8px 12px',
          borderRadius: 999,
          fontWeight: 500,
          background: on ? INDIGO : 'transparent',
          color: on ? '#ffffff' : look.muted,
          boxShadow: on ? '0 2px 6px rgba(79, 70, 229, 0.35)' : 'none',
        }}
      >
        <Icon name={icon} size={16} color={on ? '#ffffff' : look.muted} />
        {tt(TEXTS[kind].tab)}
      </button>
    );
  };

  return (
    <div className="result-content" style={{ background: 'var(--ant-color-bg-layout)' }}>
      <PageHeader
        data-tour="tools-page-title"
        title={tt('title')}
        description={tt('description')}
        breadcrumbItems={[{ label: t('workspace.header.prompts.title') }, { label: tt('title') }]}
      />
      <div
        className="prompt-tools-card"
        style={{
          margin: '0 auto',
          width: 'min(80vh, 100%)',
          maxWidth: 900,
          boxSizing: 'border-box',
          padding: 20,
          borderRadius: 8,
          background: look.card,
          color: look.text,
          border: `1px solid ${look.border}`,
          boxShadow: `0 10px 25px ${look.shadow}`,
        }}
      >
        <div data-tour="tools-tab-selector" className="flex" style={{ background: look.bar, borderRadius: 999, padding: 6, marginBottom: 8, gap: 6 }}>
          {tab('improve', 'i-lucide:wand-sparkles')}
          {tab('generate', 'i-lucide:zap')}
        </div>
        <h3 className="tools-title" style={{ fontWeight: 700, margin: '16px 0 4px' }}>{tt(texts.title)}</h3>
        <p className="tools-description" style={{ color: look.description, margin: '0 0 12px' }}>{tt(texts.description)}</p>
        <div data-tour="tools-text-input" className="tools-text-input" style={{ position: 'relative' }}>
          <textarea
            key={active}
            className="tools-textarea"
            dir={textBoxDir(tool.text, direction)}
            value={tool.text}
            placeholder={tt(texts.placeholder)}
            onChange={(e) => patch(active, { text: e.target.value, done: false, error: null })}
            style={{
              width: '100%',
              // 200 px, less in a window too short to show the action below it
              // (the studio's default 660 px), never under 120 px.
              height: 'clamp(120px, calc(100vh - 530px), 200px)',
              padding: 15,
              // Room for the copy button in the box's corner.
              paddingTop: tool.done ? 30 : 15,
              boxSizing: 'border-box',
              resize: 'none',
              borderRadius: 8,
              font: 'inherit',
              background: look.card,
              color: look.text,
              border: tool.done ? '2px solid rgb(34 197 94)' : `1px solid ${look.field}`,
            }}
          />
          {tool.done && (
            <button
              type="button"
              className="tools-copy-button inline-flex items-center"
              onClick={() => copy(tool.text)}
              style={{
                position: 'absolute',
                top: 3,
                left: 3,
                gap: 4,
                fontSize: 12,
                padding: '2px 8px',
                borderRadius: 6,
                background: look.card,
                color: isDark ? '#a5b4fc' : INDIGO,
                border: `1px solid ${look.border}`,
                cursor: 'pointer',
              }}
            >
              {copied ? <Icon name="i-lucide:check" size={14} color="rgb(34 197 94)" /> : <Icon name="i-lucide:copy" size={14} />}
              {copied ? tt('copied') : tt('copy_clipboard')}
            </button>
          )}
        </div>
        {tool.error && (
          <div className="tools-error" role="alert" dir="auto" style={{ color: '#dc2626', margin: '8px 0 0' }}>
            {tool.error}
          </div>
        )}
        <button
          type="button"
          data-tour="tools-action-button"
          className="tools-action-button inline-flex w-full items-center justify-center"
          disabled={disabled}
          onClick={() => void run(active)}
          style={{
            gap: 8,
            marginTop: 12,
            padding: '12px 16px',
            borderRadius: 8,
            border: 'none',
            fontWeight: 600,
            transition: 'transform 0.2s, box-shadow 0.2s',
            background: disabled ? look.idle : INDIGO,
            color: disabled ? look.idleText : '#ffffff',
            cursor: disabled ? 'not-allowed' : 'pointer',
          }}
        >
          {tool.busy ? <Icon name="i-lucide:refresh-cw" size={16} className="tools-spin" /> : <Icon name="i-lucide:sparkles" size={16} />}
          {tool.busy ? tt(texts.busy) : tt(texts.button)}
        </button>
      </div>
    </div>
  );
}
