// Texts of the clipboard panel.
import type { Texts } from '../texts';

export default {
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
    notice: {
      history_write_failed: 'ההעתקות אינן נשמרות',
      history_write_failed_hint: 'אי אפשר לכתוב להיסטוריה (ייתכן שהדיסק מלא או שמסד הנתונים לקריאה בלבד). השמירה תתחדש מעצמה כשהכתיבה תתאפשר שוב.',
      data_folder: 'אי אפשר להשתמש בתיקיית הנתונים שבהגדרות',
      data_folder_wanted: 'בהגדרות:',
      data_folder_used: 'ההעתקות נשמרות ב:',
    },
    unreadable: { title: 'רשומה לא קריאה', hint: 'הרשומה הזו פגומה ואי אפשר להציג או להדביק אותה. אפשר למחוק אותה.' },
    blocked_image: 'תמונה מרוחקת לא נטענה',
    hints: {
      click_to_copy: 'לחץ להעתקה',
      delete_modal_content: 'האם אתה בטוח שברצונך למחוק פריט זה?',
      file_saved: 'נשמר בנתיב',
      file_not_saved: 'לא ניתן לשמור את הקובץ:',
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
  preference: { clipboard: { content_settings: { label: { operation_button_option: { copy: 'העתק', paste_plain: 'הדבק כטקסט רגיל', notes: 'הערות', favorite: 'מועדף', delete: 'מחק' } } } } },
} satisfies Texts;
