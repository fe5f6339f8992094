// The build settings the program injects into every page: the maker's
// addresses, and the switches only the test program sets.
import { injectedValues } from './core';

export interface ServiceAddresses {
  /** Origin of the AI service: "/webhook/auth" and "/webhook/v2" hang below it. */
  apiBaseUrl: string;
  websiteUrl: string;
  gallerySiteUrl: string;
  linkedinCompanyUrl: string;
  linkedinGroupUrl: string;
  /** Origin of the support page; the only origin the pages may frame. */
  supportSiteUrl: string;
  /** The about page's picture of the clipboard project; its origin is the one remote origin of images. */
  thanksAvatarUrl: string;
}

const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const num = (v: unknown): number | undefined => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);

export function serviceAddresses(): ServiceAddresses {
  const v = injectedValues();
  return {
    apiBaseUrl: text(v.apiBaseUrl),
    websiteUrl: text(v.websiteUrl),
    gallerySiteUrl: text(v.gallerySiteUrl),
    linkedinCompanyUrl: text(v.linkedinCompanyUrl),
    linkedinGroupUrl: text(v.linkedinGroupUrl),
    supportSiteUrl: text(v.supportSiteUrl),
    thanksAvatarUrl: text(v.thanksAvatarUrl),
  };
}

/** True in the test program only: its console lines may carry request and reply bodies. */
export function isTestBuild(): boolean {
  return injectedValues().testBuild === true;
}

/** Milliseconds the test program moves the session clock by; 0 elsewhere. */
export function clockOffsetMs(): number {
  return isTestBuild() ? (num(injectedValues().clockOffsetMs) ?? 0) : 0;
}

/** A shorter limit for AI requests that the test program may set. */
export function aiTimeoutOverrideMs(): number | undefined {
  return isTestBuild() ? num(injectedValues().aiTimeoutMs) : undefined;
}
