// The native commands and events of the program's own plugins, by name.

export const WINDOW_COMMANDS = {
  SHOW_WINDOW: 'plugin:mor-window|show_window',
  HIDE_WINDOW: 'plugin:mor-window|hide_window',
  SHOW_TASKBAR_ICON: 'plugin:mor-window|show_taskbar_icon',
} as const;

export const CLIPBOARD_COMMANDS = {
  START_LISTEN: 'plugin:mor-clipboard|start_listen',
  STOP_LISTEN: 'plugin:mor-clipboard|stop_listen',
  HELD_CHANGES: 'plugin:mor-clipboard|held_changes',
  ACK_CHANGE: 'plugin:mor-clipboard|ack_change',
  ACK_CHANGES: 'plugin:mor-clipboard|ack_changes',
  HAS_FILES: 'plugin:mor-clipboard|has_files',
  HAS_IMAGE: 'plugin:mor-clipboard|has_image',
  HAS_HTML: 'plugin:mor-clipboard|has_html',
  HAS_RTF: 'plugin:mor-clipboard|has_rtf',
  HAS_TEXT: 'plugin:mor-clipboard|has_text',
  IS_MARKED: 'plugin:mor-clipboard|is_marked',
  READ_FILES: 'plugin:mor-clipboard|read_files',
  READ_IMAGE: 'plugin:mor-clipboard|read_image',
  READ_HTML: 'plugin:mor-clipboard|read_html',
  READ_RTF: 'plugin:mor-clipboard|read_rtf',
  READ_TEXT: 'plugin:mor-clipboard|read_text',
  READ_CHANGE: 'plugin:mor-clipboard|read_change',
  WRITE_FILES: 'plugin:mor-clipboard|write_files',
  WRITE_IMAGE: 'plugin:mor-clipboard|write_image',
  WRITE_HTML: 'plugin:mor-clipboard|write_html',
  WRITE_RTF: 'plugin:mor-clipboard|write_rtf',
  WRITE_TEXT: 'plugin:mor-clipboard|write_text',
  // An event name, not a command.
  CLIPBOARD_UPDATE: 'plugin:mor-clipboard://clipboard_update',
} as const;

export const OCR_COMMANDS = { SYSTEM_OCR: 'plugin:mor-ocr|system_ocr' } as const;
export const LOCALE_COMMANDS = { GET_LOCALE: 'plugin:mor-locale|get_locale' } as const;
export const PASTE_COMMANDS = { PASTE: 'plugin:mor-paste|paste', COPY: 'plugin:mor-paste|copy' } as const;
