// What the dashboard shows and where its cards lead, apart from the page.
import { WINDOW_LABELS } from '../shell/common/constants';
import { showWindow, showWindowTab } from '../shell/windows/windows';

export type GreetingKey = 'home.greeting.morning' | 'home.greeting.afternoon' | 'home.greeting.evening';

/** Morning before 12:00, afternoon until 17:59, evening from 18:00 (local time). */
export function greetingKey(now: Date): GreetingKey {
  const hour = now.getHours();
  if (hour < 12) return 'home.greeting.morning';
  if (hour < 18) return 'home.greeting.afternoon';
  return 'home.greeting.evening';
}

/** Milliseconds from `now` to the next change of greeting: 12:00, 18:00 or midnight, local time. */
export function msUntilGreetingChange(now: Date): number {
  const hour = now.getHours();
  const next = new Date(now);
  next.setHours(hour < 12 ? 12 : hour < 18 ? 18 : 24, 0, 0, 0);
  return next.getTime() - now.getTime();
}

export type ActionKey = 'prompts' | 'templates' | 'prompt_tools' | 'agent' | 'general' | 'about';

export interface FeatureCard {
  key: ActionKey;
  titleKey: string;
  descriptionKey: string;
  icon: string;
}

export const FEATURE_CARDS: readonly FeatureCard[] = [
  { key: 'prompts', titleKey: 'home.features.prompt_management.title', descriptionKey: 'home.features.prompt_management.description', icon: 'i-lucide:message-circle' },
  { key: 'templates', titleKey: 'home.features.templates.title', descriptionKey: 'home.features.templates.description', icon: 'i-lucide:file-plus' },
  { key: 'prompt_tools', titleKey: 'home.features.agent_generator.title', descriptionKey: 'home.features.agent_generator.description', icon: 'i-lucide:sparkles' },
  { key: 'agent', titleKey: 'home.features.tervox_agent.title', descriptionKey: 'home.features.tervox_agent.description', icon: 'i-lucide:bot' },
];

export const QUICK_TOOLS: readonly { key: ActionKey; textKey: string; icon: string }[] = [
  { key: 'general', textKey: 'home.quick_tools.settings', icon: 'i-lucide:settings' },
  { key: 'about', textKey: 'home.quick_tools.about', icon: 'i-lucide:info' },
];

const CARD_COLOURS: Partial<Record<ActionKey, { background: string; icon: string }>> = {
  prompts: { background: '#e6f7ff', icon: '#1677ff' },
  agent: { background: '#f6ffed', icon: '#52c41a' },
};
const DEFAULT_COLOURS = { background: '#e6f7ff', icon: '#1677ff' };

export function cardColours(key: ActionKey, isDark: boolean): { background: string; icon: string } {
  const c = CARD_COLOURS[key] ?? DEFAULT_COLOURS;
  return isDark ? { background: 'rgba(255,255,255,0.1)', icon: c.icon } : c;
}

/** Where each card and quick tool leads; the page does not wait for it. */
export function runAction(key: ActionKey): void {
  const studio = WINDOW_LABELS.PREFERENCE;
  switch (key) {
    case 'prompts':
      void showWindowTab(studio, 'prompts');
      return;
    case 'templates':
      void showWindowTab(studio, 'prompts/gallery');
      return;
    case 'prompt_tools':
      void showWindowTab(studio, 'prompts/tools');
      return;
    case 'agent':
      showWindow(WINDOW_LABELS.AGENT);
      return;
    case 'general':
    case 'about':
      void showWindowTab(studio, key);
      return;
  }
}
