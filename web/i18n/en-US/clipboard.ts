// Texts of the clipboard panel.
import type { Texts } from '../texts';

export default {
  clipboard: {
    title: 'Local Memory',
    copy: { success: 'Copy successful' },
    label: {
      link: 'Link',
      email: 'Email',
      color: 'Color',
      path: 'Path',
      plain_text: 'Plain Text',
      rtf: 'Rich Text',
      html: 'HTML',
      image: 'Image',
      n_files: '{{0}} Files',
      n_chars: '{{0}} Characters',
    },
    unreadable: { title: 'Unreadable entry', hint: 'This entry is damaged and cannot be shown or pasted. You can delete it.' },
    blocked_image: 'Remote image not loaded',
    notice: {
      history_write_failed: 'Copies are not being saved',
      history_write_failed_hint: 'The history cannot be written (the disk may be full or the database read-only). Saving resumes by itself once writing works again.',
      data_folder: 'The data folder in the settings cannot be used',
      data_folder_wanted: 'In the settings:',
      data_folder_used: 'Copies are kept in:',
    },
    hints: {
      click_to_copy: 'Click to copy',
      delete_modal_content: 'Are you sure you want to delete this item?',
      file_saved: 'Saved to',
      file_not_saved: 'Could not save the file:',
    },
    button: {
      context_menu: {
        copy: 'Copy',
        note: 'Add Note',
        paste_as_plain_text: 'Paste as Plain Text',
        paste_ocr_text: 'Paste OCR Text',
        paste_as_path: 'Paste as Path',
        favorite: 'Add to Favorites',
        unfavorite: 'Remove from Favorites',
        open_in_browser: 'Open in Browser',
        send_email: 'Send Email',
        export_as_file: 'Export as File',
        preview_image: 'Preview Image',
        download_image: 'Download Image',
        show_in_finder: 'Show in Finder',
        show_in_file_explorer: 'Show in File Explorer',
        delete: 'Delete',
      },
    },
  },
  component: { note_modal: { label: { note: 'Note' }, hints: { input_note: 'Enter a note' } } },
  preference: { clipboard: { content_settings: { label: { operation_button_option: { copy: 'Copy', paste_plain: 'Paste as Plain Text', notes: 'Notes', favorite: 'Favorite', delete: 'Delete' } } } } },
} satisfies Texts;
