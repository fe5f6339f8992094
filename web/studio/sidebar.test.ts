import { describe, expect, it } from 'vitest';
import {
  INITIAL_SIDEBAR,
  SIDEBAR_GROUPS,
  chevronFor,
  childrenShown,
  clickChild,
  clickGroup,
  clickSingle,
  followView,
  isChildHighlighted,
  isGroupHighlighted,
  type SidebarState,
} from './sidebar';

const group = (key: string) => SIDEBAR_GROUPS.find((g) => g.key === key)!;
const at = (view: string, openGroup: string | null): SidebarState => ({ view, openGroup });

describe('view events', () => {
  it.each([
    ['home keeps the open group', at('home', 'agents'), 'home', at('home', 'agents')],
    ['workspace keeps the open group', at('home', 'memory'), 'workspace', at('workspace', 'memory')],
    ['a group view unfolds its group', at('home', 'prompts'), 'agents/templates', at('agents/templates', 'agents')],
    ['a prompts view folds an open group', at('agents/workspace', 'agents'), 'prompts/gallery', at('prompts/gallery', 'prompts')],
    ['an unknown group folds every group', at('memory/workspace', 'memory'), 'x/y', at('x/y', 'x')],
  ])('%s', (_name, before, view, after) => {
    expect(followView(before, view)).toEqual(after);
  });
});

describe('clicks', () => {
  it.each([
    ['Dashboard', () => clickSingle(at('home', 'prompts'), 'dashboard'), at('dashboard', 'prompts'), true],
    ['Settings', () => clickSingle(at('dashboard', 'agents'), 'general'), at('general', 'agents'), true],
    ['the prompts header always switches to its workspace', () => clickGroup(at('prompts/tools', 'prompts'), group('prompts')), at('prompts/workspace', 'prompts'), true],
    ['an open foldable header folds and keeps the view', () => clickGroup(at('agents/templates', 'agents'), group('agents')), at('agents/templates', null), false],
    ['a folded header unfolds and switches', () => clickGroup(at('agents/templates', null), group('agents')), at('agents/workspace', 'agents'), true],
    ['another group header moves the fold', () => clickGroup(at('agents/workspace', 'agents'), group('memory')), at('memory/workspace', 'memory'), true],
    ['a child sets its view without scrolling', () => clickChild(at('dashboard', 'prompts'), 'documents', 'compare'), at('documents/compare', 'documents'), false],
  ])('%s', (_name, step, state, scroll) => {
    expect(step()).toEqual({ state, scroll });
  });
});

describe('highlighting', () => {
  it.each([
    ['prompts/gallery', 'prompts', true],
    ['prompts', 'prompts', true],
    ['promptsx/y', 'prompts', false],
    ['home', 'prompts', false],
  ])('group of %j highlighted for %j: %j', (view, key, expected) => {
    expect(isGroupHighlighted(view, key)).toBe(expected);
  });

  it('highlights a child only for its exact view', () => {
    expect(isChildHighlighted('prompts/gallery', 'prompts', 'templates')).toBe(false);
    expect(isChildHighlighted('prompts/templates', 'prompts', 'templates')).toBe(true);
  });

  it('shows the prompts children always and the others only while open', () => {
    const s = at('dashboard', 'agents');
    expect(SIDEBAR_GROUPS.filter((g) => childrenShown(s, g)).map((g) => g.key)).toEqual(['prompts', 'agents']);
    expect(SIDEBAR_GROUPS.filter((g) => childrenShown(INITIAL_SIDEBAR, g)).map((g) => g.key)).toEqual(['prompts']);
  });

  it.each([
    [true, 'rtl', 'i-lucide:chevron-down'],
    [false, 'rtl', 'i-lucide:chevron-left'],
    [false, 'ltr', 'i-lucide:chevron-right'],
  ] as const)('chevron open=%j in %s', (open, dir, icon) => {
    expect(chevronFor(open, dir)).toBe(icon);
  });
});
