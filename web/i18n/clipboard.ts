// Texts of the clipboard panel ("Ruduru Rodaz").
import type { Bundle } from './bundles';

const OPTION_EN = { copy: 'Copy', paste_plain: 'Paste as Plain Text', notes: 'Notes', favorite: 'Favorite', delete: 'Delete' };
const OPTION_HE = { copy: 'העתק', paste_plain: 'הדבק כטקסט רגיל', notes: 'הערות', favorite: 'מועדף', delete: 'מחק' };

export const clipboardResources: Bundle = {
  'en-US': {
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
      hints: {
        click_to_copy: 'Click to copy',
        delete_modal_content: 'Are you sure you want to delete this item?',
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
    preference: { clipboard: { content_settings: { label: { operation_button_option: OPTION_EN } } } },
  },
  'he-IL': {
    clipboard: {
      title: 'Ruduru Rodaz',
      copy: { success: 'הועתק בהצלחה' },
      label: {
        link: '🌐',
        email: '✉️',
        color: '🌈',
        path: '📍',
        plain_text: '✏️',
        rtf: '🖋️',
        html: '💻',
        image: '🖼️',
        n_files: '{{0}} קבצים',
        n_chars: '{{0}} תווים',
      },
      hints: {
        click_to_copy: 'לחץ להעתקה',
        delete_modal_content: 'האם אתה בטוח שברצונך למחוק פריט זה?',
      },
      button: {
        context_menu: {
          copy: 'העתק',
          note: 'הוסף הערה',
          paste_as_plain_text: 'הדבק כטקסט רגיל',
          paste_ocr_text: 'הדבק טקסט OCR',
          paste_as_path: 'הדבק כנתיב',
          favorite: 'הוסף למועדפים',
          unfavorite: 'הסר מהמועדפים',
          open_in_browser: 'פתח בדפדפן',
          send_email: 'שלח אימייל',
          export_as_file: 'ייצא כקובץ',
          preview_image: 'תצוגה מקדימה של תמונה',
          download_image: 'הורד תמונה',
          show_in_finder: 'הצג ב-Finder',
          show_in_file_explorer: 'הצג בסייר הקבצים',
          delete: 'מחק',
        },
      },
    },
    component: { note_modal: { label: { note: 'הערה' }, hints: { input_note: 'הזן הערה' } } },
    preference: { clipboard: { content_settings: { label: { operation_button_option: OPTION_HE } } } },
  },
};
