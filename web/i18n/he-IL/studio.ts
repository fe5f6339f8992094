// Texts of the studio window: sidebar, settings pages, shortcut field,
// about page and tray menu.
import type { Texts } from '../texts';

export default {
  preference: {
    page_crash: {
      title: 'חלון נעצר באופן בלתי צפוי',
      reloading: '{{window}} נעצר באופן בלתי צפוי ונטען מחדש.',
      retrying: '{{window}} נעצר {{crashes}} פעמים ברציפות; הוא ייטען מחדש בעוד {{seconds}} שניות.',
      capture_kept: 'ההעתקות שייעשו בינתיים נשמרות בצד ויישמרו כשיחזור.',
      window: { main: 'חלון לוח ההעתקה' },
    },
    slogan: 'מערכת ה-AI המשפטית הפרטית שלך',
    title: 'Tervox AI Studio - מערכת הבינה המלאכותית המשפטית הפרטית שלך',
    menu: {
      title: {
        dashboard: 'לוח הבקרה',
        prompts: 'Prompts',
        workspace_item: 'האוסף שלי',
        templates_item: 'תבניות',
        agent: 'Agents',
        document_agent: 'Docs Architect',
        memory: 'Ruduru Rodaz',
        settings: 'הגדרות',
        about: 'אודות',
        general: 'כללי',
        workspace: 'סביבת עבודה',
      },
    },
    settings: {
      description: 'הגדר הגדרות כלליות והעדפות של האפליקציה',
      app_settings: {
        title: 'הגדרות אפליקציה',
        label: {
          auto_start: 'הפעל בעת הפעלת המערכת',
          silent_start: 'הפעלה שקטה',
          show_menubar_icon: 'הצג סמל בשורת התפריטים',
          show_taskbar_icon: 'הצג סמל בשורת המשימות',
        },
        hints: { silent_start: 'הפעל את האפליקציה מבלי להציג את החלון הראשי' },
      },
      appearance_settings: {
        label: {
          language: 'שפה',
          theme: 'ערכת נושא',
          theme_auto: 'אוטומטי',
          theme_light: 'בהיר',
          theme_dark: 'כהה',
        },
      },
      app_update: {
        title: 'הגדרות עדכון',
        label: { auto_update: 'עדכונים אוטומטיים', update_beta: 'כלול גרסאות בטא' },
        hints: { update_beta: 'קבל עדכוני בטא עם תכונות חדשות לפני שהן משוחררות באופן רשמי' },
      },
      permission_settings: {
        title: 'הרשאות מערכת',
        label: {
          accessibility_permissions: 'נגישות',
          full_disk_access_permissions: 'גישה מלאה לדיסק',
          authorized: 'מאושר',
          confirm_full_disk_access: 'גישה מלאה לדיסק',
        },
        hints: {
          accessibility_permissions: 'נדרשת כדי להדביק באפליקציה שבה עבדת',
          full_disk_access_permissions: 'נדרשת כדי לקרוא קבצים שהועתקו מאפליקציות אחרות',
          confirm_full_disk_access: 'גישה מלאה לדיסק מאפשרת לתוכנה לקרוא קבצים שהועתקו. לפתוח את הגדרות המערכת כדי לאשר?',
        },
        button: {
          authorize: 'אשר',
          confirm_full_disk_access: 'פתח הגדרות',
          cancel_full_disk_access: 'לא עכשיו',
        },
      },
    },
    shortcut: {
      shortcut: {
        title: 'קיצורי מקלדת',
        label: {
          open_settings: 'פתח את הסטודיו',
          open_agent: 'פתח סוכן',
          open_clipboard: 'פתח לוח העתקה',
          paste_as_plain: 'הדבק כטקסט פשוט',
        },
        hints: { paste_as_plain: 'הדבק את תוכן הלוח הנוכחי כטקסט פשוט ללא עיצוב' },
      },
    },
    history: {
      history: {
        title: 'הגדרות היסטוריה',
        label: {
          duration: 'משך היסטוריה',
          duration_unit: 'ימים',
          max_count: 'מספר פריטים מקסימלי',
          max_count_unit: 'פריטים',
        },
        hints: {
          duration: 'מספר הימים לשמירת היסטוריית לוח ההעתקה',
          max_count: 'מספר מקסימלי של פריטים לשמירה בהיסטוריית לוח ההעתקה',
        },
      },
    },
    clipboard: {
      window_settings: {
        title: 'חלון',
        label: {
          window_position: 'מיקום החלון',
          window_position_remember: 'היכן שנסגר',
          window_position_follow: 'ליד סמן העכבר',
          window_position_center: 'מרכז המסך',
          back_top: 'חזרה לראש הרשימה בהפעלה',
          show_all: 'הצגת כל הפריטים בהפעלה',
        },
        hints: { back_top: 'בהפעלת החלון, גלול לראש הרשימה ובחר את הפריט הראשון' },
      },
      audio_settings: {
        title: 'צליל',
        label: { copy_audio: 'צליל העתקה' },
      },
      search_box_settings: {
        title: 'חיפוש',
        label: {
          position: 'מיקום תיבת החיפוש',
          position_top: 'למעלה',
          position_bottom: 'למטה',
          default_focus: 'מיקוד כברירת מחדל',
          auto_clear: 'ניקוי אוטומטי',
        },
        hints: {
          default_focus: 'בהפעלת החלון, העבר את המיקוד לתיבת החיפוש',
          auto_clear: 'בהפעלת החלון, רוקן את תיבת החיפוש',
        },
      },
      content_settings: {
        title: 'תוכן',
        label: {
          auto_paste: 'הדבקה אוטומטית',
          auto_paste_single: 'לחיצה אחת',
          auto_paste_double: 'לחיצה כפולה',
          image_ocr: 'זיהוי טקסט בתמונות',
          copy_as_plain: 'העתק כטקסט פשוט',
          paste_as_plain: 'הדבק כטקסט פשוט',
          operation_button: 'לחצני פעולה',
          custom_operation_button_title: 'לחצני פעולה',
          auto_favorite: 'סימון אוטומטי כמועדף',
          delete_confirm: 'אישור מחיקה',
          auto_sort: 'מיון אוטומטי',
        },
        hints: {
          auto_paste: 'הדבק פריט במקום ההקלדה בלחיצה על הלחצן השמאלי של העכבר',
          image_ocr: 'שים לב: יש להתקין את מנוע זיהוי הטקסט לפני השימוש:',
          copy_as_plain: 'שמור רק את הטקסט הפשוט של טקסט עשיר ו-HTML בעת העתקה',
          paste_as_plain: 'שמור רק את הטקסט הפשוט של טקסט עשיר ו-HTML בעת הדבקה',
          operation_button: 'בחר את לחצני הסמלים שפועלים על פריט, ואת סדרם',
          auto_favorite: 'סמן פריט כמועדף לאחר הוספה או עריכה של הערה',
          delete_confirm: 'בקש אישור לפני מחיקת פריט',
          auto_sort: 'העבר תוכן שמועתק שוב לראש הרשימה',
        },
        button: { custom_operation_button: 'התאמה אישית' },
      },
    },
    about: { thank: { title: 'תודות מיוחדות' } },
  },
  navigation: {
    breadcrumbs: 'ניווט מיקום',
    dashboard: 'לוח בקרה',
  },
  about: {
    title: 'אודות',
    app_info: { version: 'גרסה' },
    our_mission: {
      title: 'המשימה שלנו',
      democratize: 'דמוקרטיזציה של AI',
      democratize_desc: 'הנגשת כלי בינה מלאכותית לכלל',
      innovate: 'חדשנות',
      innovate_desc: 'קידום טכנולוגיה משפטית',
      enjoy: 'הנאה',
      enjoy_desc: 'יצירת כלים שאנשים אוהבים ושאנחנו אוהבים ליצור',
    },
    social_links: { website: 'אתר אינטרנט', linkedin_company: 'לינקדאין' },
  },
  component: {
    tray: { label: { preference: 'העדפות', relaunch: 'הפעל מחדש', exit: 'יציאה' } },
    shortcut_key: { hints: { set_shortcut_key: 'הקש צירוף מקשים', shortcut_key_not_set: 'לא הוגדר' } },
  },
  workspace: { prompts: { tools: { title: 'כלים' } } },
  memory: { title: 'זיכרון' },
} satisfies Texts;
