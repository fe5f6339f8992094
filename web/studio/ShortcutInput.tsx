// A settings row whose field records a shortcut from the keyboard: focus
// starts a recording, a complete combination ends it, leaving the field
// reports what it holds.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { resumeShortcuts, suspendShortcuts } from '../platform/globalShortcut';
import { Icon } from '../shell/components/Icon';
import { isMacOS } from '../shell/common/values';
import { SettingsItem } from '../shell/components/blocks';
import {
  MODIFIER_KEYS,
  finishRecording,
  isModifier,
  keyNameOf,
  parseShortcut,
  pressKey,
  releaseKey,
  shortcutSymbols,
  type ShortcutKey,
  type ShortcutString,
} from '../shell/common/shortcutKeys';

export interface ShortcutInputProps {
  title?: ReactNode;
  description?: ReactNode;
  value?: ShortcutString;
  onChange?: (value: ShortcutString) => void;
}

export function ShortcutInput({ title, description, value = '', onChange }: ShortcutInputProps) {
  const { t } = useTranslation();
  const [keys, setKeysState] = useState<ShortcutKey[]>(() => parseShortcut(value));
  const keysRef = useRef(keys);
  const setKeys = (next: ShortcutKey[]) => {
    keysRef.current = next;
    setKeysState(next);
  };
  const [focused, setFocused] = useState(false);
  const [hovered, setHovered] = useState(false);
  const field = useRef<HTMLDivElement>(null);
  const valueRef = useRef(value);
  valueRef.current = value;
  // While the field records, the program's own shortcuts (Alt+V, …) would
  // take the keys before the field sees them: they are suspended meanwhile.
  const recording = useRef(false);
  const setRecording = (on: boolean) => {
    if (recording.current === on) return;
    recording.current = on;
    (on ? suspendShortcuts() : resumeShortcuts()).catch((e) => console.warn('Shortcut suspension failed', e));
  };
  useEffect(() => () => setRecording(false), []);

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    // The field owns every key while recording: Tab stays, Escape does not hide the window.
    e.preventDefault();
    e.stopPropagation();
    e.nativeEvent.stopImmediatePropagation();
    const { keys: next, done } = pressKey(keysRef.current, keyNameOf(e));
    setKeys(next);
    if (done) field.current?.blur();
  };
  const onKeyUp = (e: KeyboardEvent<HTMLDivElement>) => {
    setKeys(releaseKey(keysRef.current, keyNameOf(e)));
  };
  const onFocus = () => {
    setFocused(true);
    setKeys([]);
    setRecording(true);
  };
  const onBlur = () => {
    setRecording(false);
    setFocused(false);
    const end = finishRecording(keysRef.current, valueRef.current);
    setKeys(end.keys);
    onChange?.(end.value);
  };
  const clear = (e: React.MouseEvent) => {
    // Pressing here must not focus the field and start a recording.
    e.preventDefault();
    e.stopPropagation();
    setKeys([]);
    onChange?.('');
  };

  // The macOS symbols are asked for; on Linux the key names are always shown.
  const macOS = isMacOS();
  let shown: ReactNode;
  if (macOS) {
    const main = keys.find((k) => !isModifier(k));
    shown = (
      <span className="inline-flex items-center gap-4" style={{ fontWeight: 700, fontSize: 16 }}>
        {MODIFIER_KEYS.map((m) => (
          <span key={m.key} style={{ color: keys.some((k) => k.key === m.key) ? 'var(--ant-color-primary)' : 'var(--ant-color-text-quaternary)' }}>
            {m.macosSymbol}
          </span>
        ))}
        {main && <span style={{ color: 'var(--ant-color-primary)' }}>{main.symbol}</span>}
      </span>
    );
  } else if (keys.length === 0) {
    shown = focused ? (
      <span style={{ color: 'var(--ant-color-primary)', fontWeight: 400 }}>{t('component.shortcut_key.hints.set_shortcut_key')}</span>
    ) : (
      <span style={{ color: 'var(--ant-color-text-tertiary)', fontWeight: 400 }}>{t('component.shortcut_key.hints.shortcut_key_not_set')}</span>
    );
  } else {
    shown = <bdi dir="ltr">{shortcutSymbols(keys)}</bdi>;
  }

  return (
    <SettingsItem title={title} description={description}>
      <div
        ref={field}
        tabIndex={0}
        role="textbox"
        aria-label={typeof title === 'string' ? title : undefined}
        className="shortcut-input inline-flex items-center justify-between gap-8"
        data-recording={focused || undefined}
        onKeyDown={onKeyDown}
        onKeyUp={onKeyUp}
        onFocus={onFocus}
        onBlur={onBlur}
        onMouseEnter={() => setHovered(true)}
        onMouseLeave={() => setHovered(false)}
        style={{
          height: 32,
          minWidth: 160,
          boxSizing: 'border-box',
          borderRadius: 6,
          paddingInline: 10,
          border: `1px solid ${focused ? 'var(--ant-color-primary)' : 'var(--ant-color-border)'}`,
          boxShadow: focused ? '0 0 0 2px var(--ant-color-primary-bg-hover)' : undefined,
          background: 'var(--ant-color-bg-container)',
          color: 'var(--ant-color-text)',
          fontSize: 14,
          fontWeight: 500,
          cursor: 'pointer',
          outline: 'none',
          transition: 'border-color 0.2s, box-shadow 0.2s',
        }}
      >
        <span className="shortcut-value">{shown}</span>
        <Icon
          name="i-iconamoon:close-circle-1"
          size={16}
          hoverable
          className="shortcut-clear"
          style={{ visibility: hovered && !focused && keys.length > 0 ? 'visible' : 'hidden' }}
          onMouseDown={clear}
        />
      </div>
    </SettingsItem>
  );
}
