// Texts of the clipboard settings page.
import type { Texts } from '../texts';

export default {
  preference: {
    page_crash: { capture_kept: '在此期间的复制内容会被保留，并在其恢复后保存。' },
    clipboard: {
      window_settings: {
        title: '窗口设置',
        label: {
          window_position: '窗口位置',
          window_position_remember: '记住位置',
          window_position_follow: '跟随鼠标',
          window_position_center: '屏幕中心',
          back_top: '激活时回到顶部',
          show_all: '激活时切换至全部分组',
        },
        hints: { back_top: '激活窗口时，滚动至顶部并选中首条' },
      },
      audio_settings: {
        title: '音效设置',
        label: { copy_audio: '复制音效' },
      },
      search_box_settings: {
        title: '搜索设置',
        label: {
          position: '搜索框位置',
          position_top: '顶部',
          position_bottom: '底部',
          default_focus: '默认聚焦',
          auto_clear: '自动清除',
        },
        hints: {
          default_focus: '激活窗口时，默认聚焦搜索框',
          auto_clear: '激活窗口时，清除搜索框内容',
        },
      },
      content_settings: {
        title: '内容设置',
        label: {
          auto_paste: '自动粘贴',
          auto_paste_single: '单击',
          auto_paste_double: '双击',
          image_ocr: '图片OCR',
          copy_as_plain: '复制为纯文本',
          paste_as_plain: '粘贴为纯文本',
          operation_button: '操作按钮',
          custom_operation_button_title: '自定义操作按钮',
          auto_favorite: '自动收藏',
          delete_confirm: '删除确认',
          auto_sort: '自动排序',
        },
        hints: {
          auto_paste: '鼠标左键操作时，快速粘贴内容至输入位置',
          image_ocr: '注意：使用前请务必先下载',
          copy_as_plain: '富文本和HTML格式在复制时仅保留纯文本内容',
          paste_as_plain: '富文本和HTML格式在粘贴时仅保留纯文本内容',
          operation_button: '自定义操作剪贴板内容的图标按钮',
          auto_favorite: '新增或编辑备注后自动收藏',
          delete_confirm: '删除剪贴板内容时弹出确认对话框',
          auto_sort: '复制已存在的内容时排列到最前面',
        },
        button: { custom_operation_button: '自定义' },
      },
    },
    about: { thank: { title: '致谢' } },
  },
} satisfies Texts;
