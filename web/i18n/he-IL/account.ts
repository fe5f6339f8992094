// Sign-in, the login screen, the header's support button and user menu, and
// the favourite AI service setting.
import type { Texts } from '../texts';

export default {
  auth: {
    title: 'Tervox AI Studio',
    slogan: 'מערכת הבינה המלאכותית המשפטית הפרטית שלך',
    username: 'שם משתמש',
    username_required: 'אנא הכנס שם משתמש',
    password: 'סיסמה',
    password_required: 'אנא הכנס סיסמה',
    login_button: 'התחבר',
    login_successful: 'התחברות הצליחה',
    login_failed: 'ההתחברות נכשלה. אנא בדוק את פרטי ההתחברות שלך.',
    relogin_not_kept: 'לא ניתן היה לשמור את פרטי הכניסה במחזיק המפתחות של המערכת, ולכן הכניסה היומית תבקש את הסיסמה שלך.',
    logout_successful: 'התנתקת בהצלחה',
    logout_failed: 'ההתנתקות נכשלה',
    redirecting: 'מעביר ליישום הראשי...',
    please_try_again: 'אנא נסה שוב עם פרטי התחברות נכונים.',
    try_again: 'נסה שוב',
    or: 'או',
    register_account: 'הרשמה',
    forgot_password: 'שכחתי סיסמה',
  },
  support: {
    button: { tooltip: 'קבל עזרה ותמיכה', ariaLabel: 'גישה לדף התמיכה' },
  },
  user: {
    labels: { profile: 'פרופיל משתמש', defaultUserName: 'משתמש' },
    actions: { logout: 'התנתק', login: 'התחבר' },
  },
  preference: {
    settings: {
      ai_service_settings: {
        label: {
          chatgpt: 'ChatGPT',
          claude: 'Claude',
          gemini: 'Gemini',
          favorite_ai_service: 'שירות בינה מלאכותית מועדף',
          favorite_ai_service_hint: 'בחר את שירות הבינה המלאכותית המועדף עליך לגישה מהירה',
        },
      },
    },
  },
} satisfies Texts;
