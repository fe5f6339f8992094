// The dashboard, the support page, the Local Memory page and the texts of
// the two guided tours that read theirs by key.
import type { Texts } from '../texts';

export default {
  home: {
    greeting: { morning: 'בוקר טוב!', afternoon: 'אחר הצהריים טובים!', evening: 'ערב טוב!' },
    welcome: 'ברוכים הבאים ל-{{appName}}',
    description: 'פלטפורמת הבינה המלאכותית המשפטית הפרטית שלך.',
    features: {
      title: 'ניווט מהיר',
      prompt_management: { title: 'האוסף שלי', description: 'ניהול אוסף הפרומפטים הפרטי שלך' },
      templates: { title: 'תבניות', description: 'תבניות פרומפטים מקצועיות מוכנות לשימוש' },
      agent_generator: { title: 'כלים', description: 'כלי בינה מלאכותית לפרומפטים' },
      tervox_agent: {
        title: 'Agents',
        description: 'תקשר עם העוזר בעל הבינה המלאכותית שלנו כדי לנתח מסמכים משפטיים ולקבל תובנות.',
      },
    },
    quick_tools: { title: 'שונות', settings: 'הגדרות', about: 'אודות' },
    footer: { made_with: 'נוצר ב-', by: 'על ידי' },
  },
  support: {
    title: 'תמיכה',
    description: 'קבל עזרה ותמיכה עבור Tervox AI Studio',
    loading: 'טוען את דף התמיכה...',
    load_failed: 'דף התמיכה לא נטען. בדקו את החיבור ונסו שוב.',
    retry: 'נסו שוב',
  },
  workspace: {
    header: { workspace: { title: 'סביבת עבודה' } },
    tutorials: {
      prompts: {
        gallery_title: 'גלריית פרומפטים',
        gallery_description: 'עיין והשתמש בפרומפטים שנוצרו על ידי הקהילה לשיפור שטף העבודה שלך.',
        gallery_cards_title: 'כרטיסי פרומפט',
        gallery_cards_description: 'כל כרטיס מייצג תבנית פרומפט שתוכל להוסיף לאוסף שלך.',
        gallery_add_title: 'הוספה לאוסף',
        gallery_add_description: 'לחץ על כפתור זה כדי להוסיף את הפרומפט לאוסף האישי שלך.',
        tools_title: 'כלים',
        tools_description:
          'גלו את הכלים החזקים שלנו לשיפור פרומפטים. דף זה מציע שני כלים חיוניים לשיפור הפרומפטים שלכם: משפר פרומפטים לשיפור פרומפטים קיימים ויוצר פרומפטים ליצירת פרומפטים חדשים מאפס.',
        tools_tabs_title: 'לשוניות',
        tools_tabs_description:
          'השתמשו בבורר הלשוניות בחלק העליון של העמוד כדי לעבור בין משפר הפרומפטים ליוצר הפרומפטים. פשוט לחצו על הלשונית המתאימה לצורך הנוכחי שלכם.',
        tools_input_title: 'קלט',
        tools_input_description:
          'באזור הטקסט הראשי, הזינו את הפרומפט הקיים שלכם (אם אתם משתמשים במשפר) או תארו איזה סוג של פרומפט אתם רוצים ליצור (אם אתם משתמשים ביוצר). היו ספציפיים ככל האפשר לתוצאות הטובות ביותר.',
        tools_action_title: 'פעולה',
        tools_action_description:
          'לחצו על כפתור הפעולה הבולט מתחת לאזור הטקסט כדי לעבד את הבקשה שלכם. תוך רגעים, הפרומפט המשופר או החדש שנוצר יופיע במקום הטקסט המקורי שלכם, מוכן לשימוש או לשיפור נוסף.',
      },
    },
    prompts: {
      memory: {
        title: 'Ruduru Rodaz',
        collections: {
          title: 'אוספים',
          add_collection: 'הוסף אוסף',
          new_collection_placeholder: 'הזן שם אוסף...',
          add: 'הוסף',
          all_items: 'כל הפריטים',
          starred: 'מסומנים בכוכב',
          legal_documents: 'מסמכים משפטיים',
          research: 'מחקר',
        },
        sidebar: { categories: 'קטגוריות', all: 'הכל', text: 'טקסט', images: 'תמונות', urls: 'כתובות אינטרנט', settings: 'הגדרות' },
        search: { placeholder: 'חיפוש פריטי לוח העתקה...' },
        filters: { filter: 'סינון', recent: 'אחרונים', export: 'ייצוא' },
        item: { no_items: 'לא נמצאו פריטי לוח העתקה.', from: 'מקור:', chars: '{{count}} תווים' },
        details: {
          edit: 'ערוך',
          delete: 'מחק',
          copy: 'העתק',
          copied_from: 'הועתק מ:',
          copied_at: 'הועתק ב:',
          character_count: 'מספר תווים:',
          type: 'סוג:',
          note: 'הערה',
          note_placeholder: 'הוסף הערה על פריט לוח העתקה זה...',
          save: 'שמור',
          quick_actions: 'פעולות מהירות',
          paste_as_plain: 'הדבק כטקסט פשוט',
          open_url: 'פתח כתובת URL',
          send_email: 'שלח אימייל',
          save_image: 'שמור תמונה',
          extract_plain_text: 'חלץ טקסט פשוט',
          share: 'שתף',
          similar_items: 'פריטים דומים',
          similar_percentage: '{{percentage}}% דומה',
        },
      },
    },
  },
} satisfies Texts;
