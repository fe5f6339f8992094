// Starts the page's analytics client from the analytics settings.
import { getVersion } from '../platform/app';
import { randomText } from '../platform/random';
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

const HEX = '0123456789abcdef';

/** A random (version 4) UUID. */
function uuid4(): string {
  const h = randomText(30, HEX);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-4${h.slice(12, 15)}-${randomText(1, '89ab')}${h.slice(15, 18)}-${h.slice(18)}`;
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
