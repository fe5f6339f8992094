// Simplified Chinese is registered but not offered in the language selector.
import type { Texts } from '../texts';

export default {
  preference: {
    clipboard: {
      content_settings: {
        label: {
          operation_button_option: { copy: '复制', paste_plain: '粘贴为纯文本', notes: '备注', favorite: '收藏', delete: '删除' },
        },
      },
    },
  },
  component: { note_modal: { label: { note: '备注' }, hints: { input_note: '请输入备注' } } },
} satisfies Texts;
