// Simplified Chinese: registered, not offered in the language selector.
export const zhCNResources = {
  preference: {
    clipboard: {
      content_settings: {
        label: {
          operation_button_option: {
            copy: '复制',
            paste_plain: '粘贴为纯文本',
            notes: '备注',
            favorite: '收藏',
            delete: '删除',
          },
        },
      },
    },
  },
};
