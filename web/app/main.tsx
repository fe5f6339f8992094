// Page start: stores, translations, the restored sign-in, the router and
// analytics, in this order; then the start-up's file reads begin and the
// first render runs while they are answered.
import 'virtual:theme-variables.css';
import 'virtual:uno.css';
import '../shell/theme/shell.css';
import { createRoot } from 'react-dom/client';
import '../shell/stores/stores';
import { exposePromptsForTests, followPromptsChanges } from '../prompts';
import { initTranslations } from '../shell/language/i18n';
import { exposeAccountForTests, followAuthChanges, initAuthFromStorage, startTokenRefreshCheck } from '../account';
import { exposeAIForTests } from '../ai';
import { createRouter } from './routes';
import { initAnalytics } from './analytics';
import { App, startUp } from './App';
import { windowIsTransparent } from '../platform/core';

// Page-side marks of the start, read by the bench beside the navigation entry.
performance.mark('modules run');
// Without a compositor the page's clear pixels would show black or white
// around rounded panels: such a window gets the theme's page colour.
document.documentElement.classList.toggle('opaque-window', !windowIsTransparent());
initTranslations();
initAuthFromStorage();
startTokenRefreshCheck();
void followAuthChanges();
void followPromptsChanges();
exposeAccountForTests();
exposeAIForTests();
exposePromptsForTests();
const router = createRouter();
initAnalytics();
const started = startUp();
createRoot(document.getElementById('root')!).render(<App router={router} started={started} />);
