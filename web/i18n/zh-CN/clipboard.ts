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
} satisfies Texts;
