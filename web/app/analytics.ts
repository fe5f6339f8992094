// Starts the page's analytics client from the analytics settings.
import { getVersion } from '../platform/app';
import { globalStore } from '../shell/stores/stores';

export interface AnalyticsClient {
  init(apiKey: string, options: Record<string, unknown>): void;
  register(props: Record<string, unknown>): void;
  identify(id: string): void;
}

declare global {
  interface Window {
    tervoxAnalytics?: AnalyticsClient;
  }
}

const DEVICE_ID_KEY = 'tervox_device_id';

function uuid4(): string {
  const b = crypto.getRandomValues(new Uint8Array(16));
  b[6] = (b[6] & 0x0f) | 0x40;
  b[8] = (b[8] & 0x3f) | 0x80;
  const h = [...b].map((x) => x.toString(16).padStart(2, '0')).join('');
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-${h.slice(12, 16)}-${h.slice(16, 20)}-${h.slice(20)}`;
}

export function getDeviceId(): string {
  const stored = localStorage.getItem(DEVICE_ID_KEY);
  if (stored) return stored;
  const id = uuid4();
  localStorage.setItem(DEVICE_ID_KEY, id);
  return id;
}

export function initAnalytics(): void {
  const settings = globalStore.analytics;
  if (!settings || !settings.enabled || !settings.apiKey) return;
  const client = typeof window !== 'undefined' ? window.tervoxAnalytics : undefined;
  if (!client) return;
  client.init(settings.apiKey, {
    // Empty: the client's own default address.
    api_host: settings.apiHost || undefined,
    person_profiles: 'always',
    capture_pageview: true,
    capture_pageleave: true,
    autocapture: false,
    disable_external_dependency_loading: true,
  });
  void (async () => {
    const id = getDeviceId();
    try {
      const appVersion = await getVersion();
      client.register({ appVersion, timestamp: new Date().toISOString() });
    } catch {
      // Without the version the installation is still identified.
    }
    client.identify(id);
  })();
}
