import { describe, expect, it } from 'vitest';
import { groupOfView, resolveView } from './views';

describe('resolveView', () => {
  it.each([
    ['dashboard', { page: 'home' }],
    ['general', { page: 'general' }],
    ['clipboard', { page: 'clipboard' }],
    ['support', { page: 'support' }],
    ['about', { page: 'about' }],
    ['home', { page: 'home' }],
    ['workspace', { page: 'home' }],
    ['prompts', { page: 'home' }],
    ['toString', { page: 'home' }],
    ['', { page: 'home' }],
    ['prompts/workspace', { page: 'prompts', initialTab: 'my-prompts', key: 'prompts/workspace' }],
    ['prompts/templates', { page: 'prompts', initialTab: 'gallery', key: 'prompts/templates' }],
    ['prompts/tools', { page: 'prompts', initialTab: 'tools', key: 'prompts/tools' }],
    ['prompts/gallery', { page: 'prompts', initialTab: 'gallery', key: 'prompts/gallery' }],
    ['prompts/', { page: 'prompts', initialTab: '', key: 'prompts/' }],
    ['agents/workspace', { page: 'workspace', initialTab: 'results', key: 'agents/workspace' }],
    ['agents/templates', { page: 'workspace', initialTab: 'recent', key: 'agents/templates' }],
    ['agents/other', { page: 'workspace', key: 'agents/other' }],
    ['documents/workspace', { page: 'documents', key: 'documents/workspace' }],
    ['documents/compare', { page: 'documents', initialTab: 'compare', key: 'documents/compare' }],
    ['documents/draft', { page: 'documentsComingSoon', subKey: 'draft', key: 'documents/draft' }],
    ['memory/workspace', { page: 'memory', key: 'memory/workspace' }],
    ['memory/templates', { page: 'memory', key: 'memory/templates' }],
    ['x/y', { page: 'home' }],
    ['constructor/y', { page: 'home' }],
    // Only the first two parts choose the page; the key stays the full view.
    ['agents/templates/extra', { page: 'workspace', initialTab: 'recent', key: 'agents/templates/extra' }],
  ])('%j shows %j', (view, expected) => {
    expect(resolveView(view)).toMatchObject(expected);
    if (!('initialTab' in expected)) expect(resolveView(view).initialTab).toBeUndefined();
    if (!('key' in expected)) expect(resolveView(view).key).toBeUndefined();
  });

  it.each([
    ['home', null],
    ['prompts/gallery', 'prompts'],
    ['x/y/z', 'x'],
  ])('the group of %j is %j', (view, group) => {
    expect(groupOfView(view)).toBe(group);
  });
});
