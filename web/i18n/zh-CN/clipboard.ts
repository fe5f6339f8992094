// Simplified Chinese is registered but not offered in the language selector.
import type { Texts } from '../texts';

export default {
  clipboard: {
    label: { cut: '已截断' },
    notice: {
      copy_given_up: '有一条复制内容无法保存',
      copy_given_up_many: '有 {{count}} 条复制内容无法保存',
      copy_given_up_named: '未保存：',
      copy_given_up_named_many: '{{count}} 条未保存，最后一条：',
      kind_text: '纯文本',
      kind_rtf: '富文本',
      kind_html: 'HTML',
      kind_image: '图片',
      kind_files: '文件',
      show_more: '显示更多',
      show_less: '收起',
      copy_given_up_hint: '无论重试多少次都会失败，因此已放弃；其后的复制内容均已保存。原因见日志。',
      copies_let_go: '有一条复制内容在保存前被丢弃',
      copies_let_go_many: '有 {{count}} 条复制内容在保存前被丢弃',
      copies_restored: '程序上次结束时等待中的一条复制内容已保存',
      copies_restored_many: '程序上次结束时等待中的 {{count}} 条复制内容已保存',
      copies_restored_hint: '它们已按各自的复制时间记入历史。',
      copies_let_go_hint: '历史记录无法写入时，程序只暂存有限数量的复制内容；超出后最早的先被丢弃。',
    },
  },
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
