// The clipboard manager's settings: window placement, copy sound, search
// box, and how entries are captured, pasted, marked and deleted.
import { useRef, useState } from 'react';
import { Button, Modal, Transfer, Tree } from 'antd';
import type { TransferProps, TreeProps } from 'antd';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { useDirection } from '../shell/theme/direction';
import { Icon } from '../shell/components/Icon';
import { isLinux } from '../shell/common/values';
import { SettingsItem, SettingsList, SettingsSelect, SettingsSwitch } from '../shell/components/blocks';
import {
  OPERATION_BUTTONS,
  buttonsOf,
  clipboardStore,
  dragButton,
  moveToShown,
  moveToUnused,
  type OperationButton,
  type OperationKey,
} from '../clipboard';
import { SoundPlayer, type SoundPlayerHandle } from '../shell/components/SoundPlayer';

export const TESSERACT_URL: string = import.meta.env.VITE_TESSERACT_URL || 'https://tesseract-ocr.github.io/';

const K = 'preference.clipboard';

function ButtonLabel({ button }: { button: OperationButton }) {
  const { t } = useTranslation();
  return (
    <span className="inline-flex items-center gap-8" style={{ maxWidth: 125 }}>
      <Icon name={button.icon} size={16} style={{ flexShrink: 0 }} />
      <span style={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{t(button.title)}</span>
    </span>
  );
}

function OperationButtonsTransfer() {
  const stored = useSnapshot(clipboardStore).content.operationButtons as readonly string[];
  // Ticks in the order they were made: a move to the right keeps that order.
  const [selected, setSelected] = useState<string[]>([]);
  const items = OPERATION_BUTTONS.map((b) => ({ key: b.key, button: b }));
  const onSelectChange: TransferProps['onSelectChange'] = (source, target) => {
    const next = [...source, ...target].map(String);
    setSelected((prev) => [...prev.filter((k) => next.includes(k)), ...next.filter((k) => !prev.includes(k))]);
  };
  const onChange: TransferProps['onChange'] = (_target, direction, moveKeys) => {
    const moved = selected.filter((k) => moveKeys.map(String).includes(k));
    const current = [...clipboardStore.content.operationButtons];
    clipboardStore.content.operationButtons =
      (direction === 'right' ? moveToShown(current, moved) : moveToUnused(current, moveKeys.map(String))) as OperationKey[];
    setSelected((prev) => prev.filter((k) => !moveKeys.map(String).includes(k)));
  };
  const shown = buttonsOf(stored);
  return (
    <Transfer
      dataSource={items}
      targetKeys={shown.map((b) => b.key)}
      selectedKeys={selected}
      onSelectChange={onSelectChange}
      onChange={onChange}
      render={(item) => ({ label: <ButtonLabel button={item.button} />, value: item.key })}
      rowKey={(item) => item.key}
      styles={{ section: { width: 180, height: 260 } }}
    >
      {({ direction, onItemSelect, selectedKeys }) => {
        if (direction !== 'right' || shown.length === 0) return null;
        const onDrop: TreeProps['onDrop'] = (info) => {
          const from = clipboardStore.content.operationButtons.indexOf(String(info.dragNode.key) as OperationKey);
          const to = clipboardStore.content.operationButtons.indexOf(String(info.node.key) as OperationKey);
          if (from < 0 || to < 0) return;
          dragButton(clipboardStore.content.operationButtons, from, to, info.dropPosition);
        };
        return (
          <Tree
            blockNode
            checkable
            draggable={{ icon: false }}
            selectable={false}
            checkedKeys={selectedKeys}
            treeData={shown.map((b) => ({ key: b.key, title: <ButtonLabel button={b} /> }))}
            onCheck={(_keys, { node: { key } }) => onItemSelect(String(key), !selectedKeys.includes(String(key)))}
            onClick={(_e, node) => onItemSelect(String(node.key), !selectedKeys.includes(String(node.key)))}
            onDrop={onDrop}
          />
        );
      }}
    </Transfer>
  );
}

export function OperationButtonsEditor() {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  return (
    <SettingsItem
      title={t(`${K}.content_settings.label.operation_button`)}
      description={t(`${K}.content_settings.hints.operation_button`)}
    >
      <Button onClick={() => setOpen(true)}>{t(`${K}.content_settings.button.custom_operation_button`)}</Button>
      <Modal
        centered
        width={448}
        open={open}
        title={t(`${K}.content_settings.label.custom_operation_button_title`)}
        footer={null}
        destroyOnHidden
        onCancel={() => setOpen(false)}
      >
        <div className="flex justify-center">
          <OperationButtonsTransfer />
        </div>
      </Modal>
    </SettingsItem>
  );
}

export function ClipboardSettings() {
  const { t } = useTranslation();
  const { direction } = useDirection();
  const { window: win, audio, search, content } = useSnapshot(clipboardStore);
  const sound = useRef<SoundPlayerHandle>(null);
  const tr = (k: string) => t(`${K}.${k}`);
  const options = (base: string, values: string[]) => values.map((v) => ({ label: tr(`${base}_${v}`), value: v }));
  return (
    <div className="content-wrapper" dir={direction}>
      <div className="content-container">
        <SettingsList header={tr('window_settings.title')}>
          <SettingsSelect
            title={tr('window_settings.label.window_position')}
            value={win.position}
            options={options('window_settings.label.window_position', ['remember', 'follow', 'center'])}
            onChange={(v: string) => (clipboardStore.window.position = v as typeof clipboardStore.window.position)}
          />
          <SettingsSwitch
            title={tr('window_settings.label.back_top')}
            description={tr('window_settings.hints.back_top')}
            value={win.backTop}
            onChange={(v) => (clipboardStore.window.backTop = v)}
          />
          <SettingsSwitch
            title={tr('window_settings.label.show_all')}
            value={win.showAll}
            onChange={(v) => (clipboardStore.window.showAll = v)}
          />
        </SettingsList>
        <SettingsList header={tr('audio_settings.title')}>
          <SettingsSwitch title={tr('audio_settings.label.copy_audio')} value={audio.copy} onChange={(v) => (clipboardStore.audio.copy = v)}>
            <SoundPlayer ref={sound} iconProps={{ size: 22, className: 'flex' }} />
          </SettingsSwitch>
        </SettingsList>
        <SettingsList header={tr('search_box_settings.title')}>
          <SettingsSelect
            title={tr('search_box_settings.label.position')}
            value={search.position}
            options={options('search_box_settings.label.position', ['top', 'bottom'])}
            onChange={(v: string) => (clipboardStore.search.position = v as typeof clipboardStore.search.position)}
          />
          <SettingsSwitch
            title={tr('search_box_settings.label.default_focus')}
            description={tr('search_box_settings.hints.default_focus')}
            value={search.defaultFocus}
            onChange={(v) => (clipboardStore.search.defaultFocus = v)}
          />
          <SettingsSwitch
            title={tr('search_box_settings.label.auto_clear')}
            description={tr('search_box_settings.hints.auto_clear')}
            value={search.autoClear}
            onChange={(v) => (clipboardStore.search.autoClear = v)}
          />
        </SettingsList>
        <SettingsList header={tr('content_settings.title')}>
          <SettingsSelect
            title={tr('content_settings.label.auto_paste')}
            description={tr('content_settings.hints.auto_paste')}
            value={content.autoPaste}
            options={options('content_settings.label.auto_paste', ['single', 'double'])}
            onChange={(v: string) => (clipboardStore.content.autoPaste = v as typeof clipboardStore.content.autoPaste)}
          />
          <SettingsSwitch
            title={tr('content_settings.label.image_ocr')}
            description={
              isLinux() ? (
                <>
                  {tr('content_settings.hints.image_ocr')}{' '}
                  <a href={TESSERACT_URL} dir="ltr">
                    tesseract
                  </a>
                </>
              ) : undefined
            }
            value={content.ocr}
            onChange={(v) => (clipboardStore.content.ocr = v)}
          />
          <SettingsSwitch
            title={tr('content_settings.label.copy_as_plain')}
            description={tr('content_settings.hints.copy_as_plain')}
            value={content.copyPlain}
            onChange={(v) => (clipboardStore.content.copyPlain = v)}
          />
          <SettingsSwitch
            title={tr('content_settings.label.paste_as_plain')}
            description={tr('content_settings.hints.paste_as_plain')}
            value={content.pastePlain}
            onChange={(v) => (clipboardStore.content.pastePlain = v)}
          />
          <OperationButtonsEditor />
          <SettingsSwitch
            title={tr('content_settings.label.auto_favorite')}
            description={tr('content_settings.hints.auto_favorite')}
            value={content.autoFavorite}
            onChange={(v) => (clipboardStore.content.autoFavorite = v)}
          />
          <SettingsSwitch
            title={tr('content_settings.label.delete_confirm')}
            description={tr('content_settings.hints.delete_confirm')}
            value={content.deleteConfirm}
            onChange={(v) => (clipboardStore.content.deleteConfirm = v)}
          />
          <SettingsSwitch
            title={tr('content_settings.label.auto_sort')}
            description={tr('content_settings.hints.auto_sort')}
            value={content.autoSort}
            onChange={(v) => (clipboardStore.content.autoSort = v)}
          />
        </SettingsList>
      </div>
    </div>
  );
}
