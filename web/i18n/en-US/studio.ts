// Texts of the studio window: sidebar, settings pages, shortcut field,
// about page and tray menu.
import type { Texts } from '../texts';

export default {
  preference: {
    page_crash: {
      title: 'A window stopped unexpectedly',
      reloading: '{{window}} stopped unexpectedly and is being loaded again.',
      retrying: '{{window}} stopped {{crashes}} times in a row; it is loaded again in {{seconds}} s.',
      capture_kept: 'The copies made meanwhile are kept and saved once it is back.',
      window: { main: 'The clipboard panel' },
    },
    slogan: 'Your private legal AI ecosystem',
    title: 'Tervox AI Studio - Your Private Legal AI Ecosystem',
    menu: {
      title: {
        dashboard: 'Dashboard',
        prompts: 'Prompts',
        workspace_item: 'Workspace',
        templates_item: 'Templates',
        agent: 'Agent',
        document_agent: 'Document Agent',
        memory: 'Memory',
        settings: 'Settings',
        about: 'About',
        general: 'General',
        workspace: 'Workspace',
      },
    },
    settings: {
      description: 'Configure general application settings and preferences',
      app_settings: {
        title: 'Application Settings',
        label: {
          auto_start: 'Start on system boot',
          silent_start: 'Silent start',
          show_menubar_icon: 'Show menubar icon',
          show_taskbar_icon: 'Show taskbar icon',
        },
        hints: { silent_start: 'Start the application without showing the main window' },
      },
      appearance_settings: {
        label: {
          language: 'Language',
          theme: 'Theme',
          theme_auto: 'Auto',
          theme_light: 'Light',
          theme_dark: 'Dark',
        },
      },
      app_update: {
        title: 'Update Settings',
        label: { auto_update: 'Automatic updates', update_beta: 'Include beta releases' },
        hints: { update_beta: 'Receive beta updates with new features before they are officially released' },
      },
      permission_settings: {
        title: 'System Permissions',
        label: {
          accessibility_permissions: 'Accessibility',
          full_disk_access_permissions: 'Full disk access',
          authorized: 'Authorized',
          confirm_full_disk_access: 'Full disk access',
        },
        hints: {
          accessibility_permissions: 'Needed to paste into the application you were working in',
          full_disk_access_permissions: 'Needed to read files that are copied from other applications',
          confirm_full_disk_access: 'Full disk access lets the program read copied files. Open the system settings to allow it?',
        },
        button: {
          authorize: 'Authorize',
          confirm_full_disk_access: 'Open settings',
          cancel_full_disk_access: 'Not now',
        },
      },
    },
    shortcut: {
      shortcut: {
        title: 'Keyboard Shortcuts',
        label: {
          open_settings: 'Open settings',
          open_agent: 'Open agent',
          open_clipboard: 'Open clipboard',
          paste_as_plain: 'Paste as plain text',
        },
        hints: { paste_as_plain: 'Paste the current clipboard content as plain text without formatting' },
      },
    },
    history: {
      history: {
        title: 'History Settings',
        label: {
          duration: 'History duration',
          duration_unit: 'days',
          max_count: 'Maximum entries',
          max_count_unit: 'items',
        },
        hints: {
          duration: 'Number of days to keep clipboard history',
          max_count: 'Maximum number of items to keep in clipboard history',
        },
      },
    },
    clipboard: {
      window_settings: {
        title: 'Window',
        label: {
          window_position: 'Window position',
          window_position_remember: 'Where it was left',
          window_position_follow: 'At the mouse pointer',
          window_position_center: 'Centre of the screen',
          back_top: 'Back to top on activation',
          show_all: 'Show all entries on activation',
        },
        hints: { back_top: 'When the window is activated, scroll to the top and select the first entry' },
      },
      audio_settings: {
        title: 'Sound',
        label: { copy_audio: 'Copy sound' },
      },
      search_box_settings: {
        title: 'Search',
        label: {
          position: 'Search box position',
          position_top: 'Top',
          position_bottom: 'Bottom',
          default_focus: 'Focus by default',
          auto_clear: 'Clear automatically',
        },
        hints: {
          default_focus: 'When the window is activated, focus the search box',
          auto_clear: 'When the window is activated, empty the search box',
        },
      },
      content_settings: {
        title: 'Content',
        label: {
          auto_paste: 'Automatic paste',
          auto_paste_single: 'Single click',
          auto_paste_double: 'Double click',
          image_ocr: 'Image OCR',
          copy_as_plain: 'Copy as plain text',
          paste_as_plain: 'Paste as plain text',
          operation_button: 'Operation buttons',
          custom_operation_button_title: 'Operation buttons',
          auto_favorite: 'Automatic favourite',
          delete_confirm: 'Delete confirmation',
          auto_sort: 'Automatic sorting',
        },
        hints: {
          auto_paste: 'Paste an entry at the place of input with the left mouse button',
          image_ocr: 'Note: install the OCR engine before use:',
          copy_as_plain: 'Keep only the plain text of rich text and HTML when it is copied',
          paste_as_plain: 'Keep only the plain text of rich text and HTML when it is pasted',
          operation_button: 'Choose the icon buttons that act on an entry, and their order',
          auto_favorite: 'Mark an entry as favourite once a note is added or edited',
          delete_confirm: 'Ask before an entry is deleted',
          auto_sort: 'Move content that is copied again to the front',
        },
        button: { custom_operation_button: 'Customise' },
      },
    },
    about: { thank: { title: 'Special Thanks' } },
  },
  navigation: {
    breadcrumbs: 'Breadcrumb Navigation',
    dashboard: 'Dashboard',
  },
  about: {
    title: 'About',
    app_info: { version: 'v' },
    our_mission: {
      title: 'Our Mission',
      democratize: 'Democratize AI',
      democratize_desc: 'Make AI accessible to all',
      innovate: 'Innovate',
      innovate_desc: 'Push legal tech forward',
      enjoy: 'Enjoy',
      enjoy_desc: 'Create tools people love',
    },
    social_links: { website: 'Website', linkedin_company: 'LinkedIn' },
  },
  component: {
    tray: { label: { preference: 'Preferences', relaunch: 'Restart', exit: 'Exit' } },
    shortcut_key: { hints: { set_shortcut_key: 'Press a key combination', shortcut_key_not_set: 'Not set' } },
  },
  workspace: { prompts: { tools: { title: 'Tools' } } },
  memory: { title: 'Memory' },
} satisfies Texts;
