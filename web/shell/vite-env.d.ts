/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_ANALYTICS_KEY?: string;
  readonly VITE_ANALYTICS_HOST?: string;
  readonly VITE_WEBSITE_URL?: string;
  readonly VITE_LINKEDIN_COMPANY_URL?: string;
  readonly VITE_LINKEDIN_GROUP_URL?: string;
}
