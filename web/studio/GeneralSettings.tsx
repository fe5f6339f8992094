// The studio's general settings: application, language and theme, the
// favourite AI service, the global shortcuts, history limits and updates.
// Each control writes its store key at once.
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { Divider, InputNumber, Space } from 'antd';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import * as autostart from '../platform/autostart';
import * as dialog from '../platform/dialog';
import * as permissions from '../platform/macosPermissions';
import { getCurrentWindow } from '../platform/window';
import { useDirection } from '../shell/theme/direction';
import { useWatchStoreKey } from '../shell/hooks/storeWatch';
import { changeLanguage, t as translate } from '../shell/language/i18n';
import { Icon } from '../shell/components/Icon';
import { clipboardStore } from '../clipboard';
import { getSettingDefault, globalStore, isSectionDisabled, isSettingVisible } from '../shell/stores/stores';
import { isMacOS } from '../shell/common/values';
import { AIServiceSettings } from './accountSlots';
import { PageHeader, SettingsItem, SettingsList, SettingsSelect, SettingsSwitch } from '../shell/components/blocks';
import { applyTheme, syncAutostart } from './generalEffects';
import { ShortcutInput } from './ShortcutInput';
import { useStudioTitle } from './studioTitle';

const LANGUAGE_OPTIONS = [
  { label: 'English', value: 'en-US' },
  { label: 'עברית', value: 'he-IL' },
];

export function LanguageSelect() {
  const { t } = useTranslation();
  const { language } = useSnapshot(globalStore).appearance;
  useStudioTitle();
  const choose = (tag: string) => {
    globalStore.appearance.language = tag as typeof globalStore.appearance.language;
    changeLanguage(tag).catch((e: unknown) => console.error(e));
  };
  return (
    <SettingsSelect
      title={t('preference.settings.appearance_settings.label.language')}
      value={language}
      options={LANGUAGE_OPTIONS}
      onChange={choose}
    />
  );
}

// The system theme is followed for the rest of the window's life once the row has been shown.
let followingSystemTheme = false;

function followSystemTheme() {
  if (followingSystemTheme) return;
  followingSystemTheme = true;
  void getCurrentWindow().onThemeChanged((theme) => {
    if (globalStore.appearance.theme === 'auto') globalStore.appearance.isDark = theme === 'dark';
  });
}

export function ThemeSelect() {
  const { t } = useTranslation();
  const { theme } = useSnapshot(globalStore).appearance;
  useEffect(followSystemTheme, []);
  useWatchStoreKey(globalStore.appearance, 'theme', (setting) => {
    void applyTheme(String(setting), getCurrentWindow()).then((dark) => {
      globalStore.appearance.isDark = dark;
    });
  });
  const label = (k: string) => t(`preference.settings.appearance_settings.label.${k}`);
  const options = [
    { label: label('theme_auto'), value: 'auto' },
    { label: label('theme_light'), value: 'light' },
    { label: label('theme_dark'), value: 'dark' },
  ];
  return (
    <SettingsSelect
      title={label('theme')}
      value={theme}
      options={options}
      onChange={(v: string) => {
        globalStore.appearance.theme = v as typeof globalStore.appearance.theme;
      }}
    />
  );
}

const PERMISSION_KEY = 'preference.settings.permission_settings';

function PermissionRow({ name, granted, retry }: { name: string; granted: boolean; retry: () => void }) {
  const { t } = useTranslation();
  return (
    <SettingsItem title={t(`${PERMISSION_KEY}.label.${name}`)} description={t(`${PERMISSION_KEY}.hints.${name}`)}>
      {granted ? (
        <span className="inline-flex items-center gap-4" style={{ fontWeight: 700, color: 'var(--ant-color-primary)' }}>
          <Icon name="i-lucide:circle-check" />
          {t(`${PERMISSION_KEY}.label.authorized`)}
        </span>
      ) : (
        <span
          className="inline-flex items-center gap-4 cursor-pointer"
          style={{ fontWeight: 700, color: 'var(--ant-color-error)' }}
          onMouseDown={retry}
        >
          <Icon name="i-lucide:circle-arrow-right" />
          {t(`${PERMISSION_KEY}.button.authorize`)}
        </span>
      )}
    </SettingsItem>
  );
}

/** macOS only: accessibility and full-disk access. */
export function PermissionSettings() {
  const { t } = useTranslation();
  const [accessibility, setAccessibility] = useState(false);
  const [fullDisk, setFullDisk] = useState(false);
  // Asked for on macOS only; on Linux the section renders nothing and calls nothing.
  const macOS = isMacOS();
  const routines = useMemo(
    () => ({
      async accessibility() {
        setAccessibility(Boolean(await permissions.requestAccessibilityPermission()));
        // Polls until granted, also after the page is left.
        const check = async () => {
          const ok = await permissions.checkAccessibilityPermission();
          setAccessibility(ok);
          if (!ok) setTimeout(() => void check(), 1000);
        };
        await check();
      },
      async fullDisk() {
        const ok = await permissions.checkFullDiskAccessPermission();
        setFullDisk(ok);
        if (ok) return;
        const confirmed = await dialog.confirm(translate(`${PERMISSION_KEY}.hints.confirm_full_disk_access`), {
          title: translate(`${PERMISSION_KEY}.label.confirm_full_disk_access`),
          okLabel: translate(`${PERMISSION_KEY}.button.confirm_full_disk_access`),
          cancelLabel: translate(`${PERMISSION_KEY}.button.cancel_full_disk_access`),
        });
        if (confirmed) await permissions.requestFullDiskAccessPermission();
      },
    }),
    [],
  );
  useEffect(() => {
    if (!macOS) return;
    void routines.accessibility();
    void routines.fullDisk();
  }, [macOS, routines]);
  if (!macOS) return null;
  return (
    <SettingsList header={t(`${PERMISSION_KEY}.title`)}>
      <PermissionRow name="accessibility_permissions" granted={accessibility} retry={() => void routines.accessibility()} />
      <PermissionRow name="full_disk_access_permissions" granted={fullDisk} retry={() => void routines.fullDisk()} />
    </SettingsList>
  );
}

function Section({ icon, title, children }: { icon: string; title: string; children: ReactNode }) {
  return (
    <section className="settings-section">
      <div className="flex items-center gap-8 mb-16">
        <Icon name={icon} size={24} style={{ color: 'var(--ant-color-primary)' }} />
        <span style={{ fontSize: 20, fontWeight: 600, color: 'var(--ant-color-text)' }}>{title}</span>
      </div>
      {children}
    </section>
  );
}

const sectionDivider = <Divider style={{ margin: '20px 0' }} />;

function HistoryField({ name }: { name: "duration" | "maxCount" }) {
  const { t } = useTranslation();
  const history = useSnapshot(clipboardStore).history;
  const disabled = !!isSectionDisabled('history');
  const shown = disabled ? (getSettingDefault('history', name) as number) : history[name];
  const key = name === 'duration' ? 'duration' : 'max_count';
  return (
    <SettingsItem
      title={t(`preference.history.history.label.${key}`)}
      description={t(`preference.history.history.hints.${key}`)}
    >
      <Space.Compact>
        <InputNumber
          min={0}
          value={shown}
          disabled={disabled}
          style={{ width: 120 }}
          onChange={(v) => {
            if (disabled) return;
            clipboardStore.history[name] = typeof v === 'number' ? v : 0;
          }}
        />
        <span className="ant-input-number-group-addon inline-flex items-center justify-center px-8 text-14" style={{ minWidth: 64, boxSizing: 'border-box', border: '1px solid var(--ant-color-border)', borderInlineStart: 0, borderStartEndRadius: 6, borderEndEndRadius: 6, background: 'var(--ant-color-fill-alter)' }}>
          {t(`preference.history.history.label.${key}_unit`)}
        </span>
      </Space.Compact>
    </SettingsItem>
  );
}

export function GeneralSettings() {
  const { t } = useTranslation();
  const { direction } = useDirection();
  const { app, shortcut, update } = useSnapshot(globalStore);
  useSnapshot(globalStore.appearance);
  useWatchStoreKey(globalStore.app, 'autoStart', (wanted) => {
    void syncAutostart(!!wanted, autostart);
  });
  const label = (k: string) => t(`preference.settings.app_settings.label.${k}`);
  const shortcutLabel = (k: string) => t(`preference.shortcut.shortcut.label.${k}`);
  const setShortcut = (k: 'preference' | 'agent' | 'clipboard' | 'pastePlain') => (v: string) => {
    globalStore.shortcut[k] = v;
  };
  return (
    <div className="content-wrapper" dir={direction}>
      <div className="content-container">
        <PageHeader title={t('preference.menu.title.general')} description={t('preference.settings.description')} />
        <PermissionSettings />
        <Section icon="i-lucide:settings" title={t('preference.settings.app_settings.title')}>
          <SettingsList>
            <SettingsSwitch title={label('auto_start')} value={app.autoStart} onChange={(v) => (globalStore.app.autoStart = v)} />
            <LanguageSelect />
            <ThemeSelect />
            {isSettingVisible('general', 'silentStart') && (
              <SettingsSwitch
                title={label('silent_start')}
                description={t('preference.settings.app_settings.hints.silent_start')}
                value={app.silentStart}
                onChange={(v) => (globalStore.app.silentStart = v)}
              />
            )}
            {isSettingVisible('general', 'showMenubarIcon') && (
              <SettingsSwitch
                title={label('show_menubar_icon')}
                value={app.showMenubarIcon}
                onChange={(v) => (globalStore.app.showMenubarIcon = v)}
              />
            )}
            {isSettingVisible('general', 'showTaskbarIcon') && (
              <SettingsSwitch
                title={label('show_taskbar_icon')}
                value={app.showTaskbarIcon}
                onChange={(v) => (globalStore.app.showTaskbarIcon = v)}
              />
            )}
          </SettingsList>
        </Section>
        {sectionDivider}
        {AIServiceSettings && (
          <>
            <Section icon="i-lucide:sparkles" title={t('preference.menu.title.workspace')}>
              {/* In a bordered list, as the other settings rows are. */}
              <SettingsList>
                <AIServiceSettings />
              </SettingsList>
            </Section>
            {sectionDivider}
          </>
        )}
        <Section icon="i-lucide:keyboard" title={t('preference.shortcut.shortcut.title')}>
          <SettingsList>
            <ShortcutInput title={shortcutLabel('open_settings')} value={shortcut.preference} onChange={setShortcut('preference')} />
            <ShortcutInput title={shortcutLabel('open_agent')} value={shortcut.agent} onChange={setShortcut('agent')} />
            <ShortcutInput title={shortcutLabel('open_clipboard')} value={shortcut.clipboard} onChange={setShortcut('clipboard')} />
            {isSettingVisible('shortcuts', 'pastePlain') && (
              <ShortcutInput
                title={shortcutLabel('paste_as_plain')}
                description={t('preference.shortcut.shortcut.hints.paste_as_plain')}
                value={shortcut.pastePlain ?? ''}
                onChange={setShortcut('pastePlain')}
              />
            )}
          </SettingsList>
        </Section>
        {sectionDivider}
        <Section icon="i-lucide:history" title={t('preference.history.history.title')}>
          <SettingsList>
            <HistoryField name="duration" />
            <HistoryField name="maxCount" />
          </SettingsList>
          {sectionDivider}
        </Section>
        {sectionDivider}
        {isSettingVisible('general', 'update') && (
          <>
            <Section icon="i-lucide:download" title={t('preference.settings.app_update.title')}>
              <SettingsList>
                <SettingsSwitch
                  title={t('preference.settings.app_update.label.auto_update')}
                  value={update.auto}
                  onChange={(v) => (globalStore.update.auto = v)}
                />
                <SettingsSwitch
                  title={t('preference.settings.app_update.label.update_beta')}
                  description={t('preference.settings.app_update.hints.update_beta')}
                  value={update.beta}
                  onChange={(v) => (globalStore.update.beta = v)}
                />
              </SettingsList>
            </Section>
            {sectionDivider}
          </>
        )}
      </div>
    </div>
  );
}
