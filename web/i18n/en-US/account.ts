// Sign-in, the login screen, the header's support button and user menu, and
// the favourite AI service setting.
import type { Texts } from '../texts';

export default {
  auth: {
    title: 'Tervox AI Studio',
    slogan: 'Your private legal AI ecosystem',
    username: 'Username',
    username_required: 'Please enter your username',
    password: 'Password',
    password_required: 'Please enter your password',
    login_button: 'Log in',
    login_successful: 'Login successful',
    login_failed: 'Login failed. Please check your credentials.',
    relogin_not_kept: 'Your sign-in could not be kept in the system keyring, so the daily re-login will ask for your password.',
    logout_successful: 'Logged out successfully',
    logout_failed: 'Logout failed',
    redirecting: 'Redirecting to the main application...',
    please_try_again: 'Please try again with correct credentials.',
    try_again: 'Try Again',
    or: 'or',
    register_account: 'Register',
    forgot_password: 'Forgot password',
  },
  support: {
    button: { tooltip: 'Get help and support', ariaLabel: 'Access support page' },
  },
  user: {
    labels: { profile: 'User Profile', defaultUserName: 'User' },
    actions: { logout: 'Logout', login: 'Login' },
  },
  preference: {
    settings: {
      ai_service_settings: {
        label: {
          chatgpt: 'ChatGPT',
          claude: 'Claude',
          gemini: 'Gemini',
          favorite_ai_service: 'Favorite AI Service',
          favorite_ai_service_hint: 'Select your preferred AI service for quick access',
        },
      },
    },
  },
} satisfies Texts;
