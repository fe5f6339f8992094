// Names shared by every window's front end.
import { serviceAddresses } from '../../platform/settings';

// Kept as the product defines them: the clipboard panel's window is "main" and the studio's "preference".
export const WINDOW_LABELS = {
  MAIN: 'main',
  PREFERENCE: 'preference',
  AGENT: 'agent',
} as const;
export type WindowLabel = (typeof WINDOW_LABELS)[keyof typeof WINDOW_LABELS];

export const LANGUAGES = {
  ZH_CN: 'zh-CN',
  EN_US: 'en-US',
  HE_IL: 'he-IL',
} as const;
export type Language = (typeof LANGUAGES)[keyof typeof LANGUAGES];

export const VIEW_VERSIONS = { WORKSPACE: '1.0.0', DOCUMENT_GENERATOR: '1.0.0' } as const;

// The maker's links are build settings the program injects.
const addresses = serviceAddresses();
export const websiteUrl: string = addresses.websiteUrl;
export const linkedinCompanyUrl: string = addresses.linkedinCompanyUrl;
export const linkedinGroupUrl: string = addresses.linkedinGroupUrl;
/** Base of the prompt gallery's files ("/prompts-<tag>.json" below it). */
export const galleryBaseUrl: string = `${addresses.gallerySiteUrl}/tervox-ai-studio`;
export const supportPageUrl: string = `${addresses.supportSiteUrl}/studio/support.html`;
/** The clipboard project's picture in the about page's thanks. */
export const thanksAvatarUrl: string = addresses.thanksAvatarUrl;

export const APP_EVENTS = {
  STORE_CHANGED: 'store-changed',
  SHOW_WINDOW: 'show-window',
  CLIPBOARD_ITEM_PREVIEW: 'clipboard-item-preview',
  CLIPBOARD_ITEM_PASTE: 'clipboard-item-paste',
  CLIPBOARD_ITEM_DELETE: 'clipboard-item-delete',
  CLIPBOARD_ITEM_SELECT_PREV: 'clipboard-item-select-prev',
  CLIPBOARD_ITEM_SELECT_NEXT: 'clipboard-item-select-next',
  CLIPBOARD_ITEM_FAVORITE: 'clipboard-item-favorite',
  ACTIVATE_BACK_TOP: 'activate-back-top',
  WINDOW_VIEW_CHANGE: 'window-view-change',
  WINDOW_VIEW_RESET: 'window-view-reset',
  AUTH_CHANGED: 'auth-changed',
  AUTH_STATUS: 'auth:status',
  AUTH_OVERLAY_HIDDEN: 'auth-overlay-hidden',
  AGENT_CONTEXT_CAPTURE: 'agent-context-capture',
} as const;
export type AppEventName = (typeof APP_EVENTS)[keyof typeof APP_EVENTS];
