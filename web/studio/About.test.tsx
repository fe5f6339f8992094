// @vitest-environment jsdom
import '../shell/testing/dom';
import { act } from 'react';
import { createRoot } from 'react-dom/client';
import { beforeAll, expect, it, vi } from 'vitest';

vi.mock('../platform/core', async (original) => ({ ...(await original<object>()), ...(await import('../shell/testing/serviceFakes')).core }));

import { i18n, initTranslations } from '../shell/language/i18n';
import { globalStore } from '../shell/stores/stores';
import { AboutPage } from './About';

beforeAll(() => {
  initTranslations();
});

it.each([
  ['en-US', 'v0.1.0'],
  ['he-IL', 'גרסה0.1.0'],
])('in %s the version reads %s, the prefix touching the number', async (language, shown) => {
  globalStore.env.appVersion = '0.1.0';
  await i18n.changeLanguage(language);
  const host = document.createElement('div');
  document.body.append(host);
  const root = createRoot(host);
  await act(async () => root.render(<AboutPage />));
  expect(host.querySelector('.about-version')?.textContent).toBe(shown);
  await act(async () => root.unmount());
  host.remove();
});
