// Texts of the Document Architect: the generator and comparison wizards and their sidebar entries.
import type { Texts } from '../texts';

export default {
  document_generator: {
    title: 'מחולל מסמכים',
    description: 'יצירת מסמכים משפטיים באמצעות בינה מלאכותית',
    steps: {
      upload: 'בחירת מסמך',
      instructions: 'הנחיות',
      next: 'הבא',
      back: 'חזרה',
      change: 'שנה',
    },
    file: {
      label: 'בחירת מסמך',
      selected: 'המסמך נבחר',
      description: 'העלה מסמך Word (.docx) כדי להתחיל ביצירת תוכן משפטי.',
      upload: 'לחץ או גרור קובץ לאזור זה להעלאה',
      hint: 'תמיכה בקבצי .docx בלבד',
      type_error: 'רק קבצי DOCX נתמכים',
      too_large: 'הקובץ גדול מ-{{max}} MB',
      unreadable: 'לא ניתן לקרוא את הקובץ',
      uploaded: 'הקובץ הועלה בהצלחה',
      required: 'אנא העלה קובץ תחילה',
      reset: 'איפוס העלאת קובץ. אנא בחר קובץ חדש.',
    },
    instructions: {
      label: 'הנחיות',
      description: 'תאר מה תרצה ליצור או לשנות במסמך שלך.',
      placeholder: 'הכנס את ההנחיות שלך כאן...',
      required: 'אנא הכנס הנחיות',
    },
    insert_example: 'השתמש בדוגמה',
    insert_example_tooltip: 'הכנס הנחיות לדוגמה',
    example_text:
      'אנא עיין בחוזה זה והוסף סעיף המגן על זכויות הקניין הרוחני שלי. ודא שהסעיף ניתן לאכיפה במספר תחומי שיפוט, והבהר את תהליך יישוב הסכסוכים, כולל שלבים, מועדים ודרכי פתרון אפשריות.',
    example_inserted: 'טקסט לדוגמה הוכנס',
    submit: {
      improve_instructions_short: 'שפר הנחיות',
      improving: 'משפר הנחיות...',
      improve_instructions: {
        success: 'ההנחיות שופרו בהצלחה',
        api_response_extracted: 'חילצתי הנחיות בהצלחה מתשובת ה-API',
        error: 'נכשל בשיפור ההנחיות. אנא נסה שוב.',
      },
      button: 'שלח',
      success: 'המסמך שלך נשלח לעיבוד. תקבל את התוצאות בדוא"ל בקרוב.',
      error: 'אירעה שגיאה בעיבוד המסמך שלך. אנא נסה שוב.',
      success_title: 'הצלחה',
      error_title: 'שגיאה',
      new_request: 'התחל בקשה חדשה',
      dismiss: 'סגור',
    },
    loading: { overlay: 'מעבד את הבקשה שלך...' },
    completion_modal: {
      title: 'עיבוד המסמך החל',
      message: 'צוות של סוכני בינה מלאכותית מומחים מסורים עובד על המסמך שלך.',
      email_info: 'תקבל את המסמך הסופי באמצעות דוא"ל תוך 10 דקות.',
      ok_button: 'אישור',
    },
  },
  document_compare: {
    title: 'השוואת מסמכים',
    description: 'השווה בין שני מסמכים משפטיים וזהה הבדלים',
    steps: {
      upload_original: 'מקורי',
      upload_new: 'גרסה חדשה',
      instructions: 'הנחיות',
    },
    file1: {
      label: 'מסמך מקורי',
      selected: 'המסמך המקורי נבחר',
      description: 'העלה את הגרסה המקורית של המסמך (.docx)',
      required: 'אנא העלה את המסמך המקורי',
    },
    file2: {
      label: 'מסמך חדש',
      selected: 'המסמך החדש נבחר',
      description: 'העלה את הגרסה החדשה של המסמך (.docx)',
      required: 'אנא העלה את המסמך החדש',
    },
    instructions: {
      label: 'הנחיות להשוואה',
      description: 'ספק הקשר לגבי הקשר שלך למסמכים אלה ועל אילו היבטים תרצה שההשוואה תתמקד.',
      placeholder: 'הסבר איזה מסמך יצרת, איזה קיבלת, ואילו תחומים או נושאים ספציפיים אתה רוצה שההשוואה תתמקד בהם...',
    },
    submit: {
      success: 'המסמכים שלך נשלחו להשוואה. תקבל את התוצאות בדוא"ל בקרוב.',
    },
    completion_modal: {
      title: 'השוואת המסמכים החלה',
      message: 'הבינה המלאכותית שלנו מנתחת את ההבדלים בין המסמכים שלך.',
    },
  },
} satisfies Texts;
