/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_ANALYTICS_KEY?: string;
  readonly VITE_ANALYTICS_HOST?: string;
  readonly VITE_GALLERY_MAX_ENTRIES?: string;
  readonly VITE_GALLERY_MAX_ENTRY_BYTES?: string;
}
