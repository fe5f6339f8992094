// The list's one note editor, opened for the active entry.
import { forwardRef, useImperativeHandle, useRef, useState } from 'react';
import { Form, Modal, type InputRef } from 'antd';
import { useTranslation } from 'react-i18next';
import { clipboardStore } from './clipboardStore';
import { updateHistory } from './historyWrites';
import type { HistoryEntry } from './rowCheck';
import { updateEntry, usePanel } from './panelState';
import { TextInput } from '../shell/components/TextBox';

export interface NoteModalHandle {
  open: () => void;
}

export const NoteModal = forwardRef<NoteModalHandle>(function NoteModal(_props, ref) {
  const { t } = useTranslation();
  const { state } = usePanel();
  const [form] = Form.useForm<{ note?: string }>();
  const [visible, setVisible] = useState(false);
  const entry = useRef<HistoryEntry | undefined>(undefined);
  const input = useRef<InputRef>(null);

  useImperativeHandle(ref, () => ({
    open() {
      const found = state.list.find((e) => e.id === state.activeId);
      form.setFieldsValue({ note: found?.note ?? undefined });
      if (found?.note == null) form.resetFields();
      entry.current = found;
      setVisible(true);
    },
  }));

  const save = () => {
    const { note } = form.getFieldsValue();
    const target = entry.current && (state.list.find((e) => e.id === entry.current?.id) ?? entry.current);
    if (target) {
      if (note !== undefined) {
        updateEntry(state, target.id, { note });
        void updateHistory('history', { id: target.id, note });
      }
      if (clipboardStore.content.autoFavorite && !target.favorite) {
        updateEntry(state, target.id, { favorite: true });
        void updateHistory('history', { id: target.id, favorite: true });
      }
    }
    setVisible(false);
  };

  return (
    <Modal
      centered
      forceRender
      open={visible}
      title={t('component.note_modal.label.note')}
      onOk={save}
      onCancel={() => setVisible(false)}
      afterOpenChange={(opened) => opened && input.current?.focus()}
    >
      <Form form={form} onFinish={save}>
        <Form.Item name="note" className="mb-0">
          <TextInput ref={input} autoComplete="off" placeholder={t('component.note_modal.hints.input_note')} />
        </Form.Item>
      </Form>
    </Modal>
  );
});
