// Which page the studio shows for a view text. The table is data: the pages
// of the workspace add their rows here, the layout only reads the answer.

/** The pages the content area can hold; `pages.tsx` maps each to its component. */
export type StudioPage =
  | 'home'
  | 'general'
  | 'clipboard'
  | 'support'
  | 'about'
  | 'prompts'
  | 'workspace'
  | 'documents'
  | 'documentsComingSoon'
  | 'memory';

export interface ResolvedView {
  page: StudioPage;
  /** What the page is given as its initial tab; absent means its own default. */
  initialTab?: string;
  /** The sub-key, for pages that show it. */
  subKey?: string;
  /**
   * Identity of the page in the content area: group pages are keyed by the
   * full view, so any change of view creates them afresh; single-key pages
   * have none and stay in place between views that select them.
   */
  key?: string;
}

export const SINGLE_VIEWS: Readonly<Record<string, StudioPage>> = {
  dashboard: 'home',
  general: 'general',
  clipboard: 'clipboard',
  support: 'support',
  about: 'about',
};

/** One row of a group: a sub-key (or '*' for any other) and what it selects. */
export interface GroupRow {
  sub: string;
  page: StudioPage;
  /** A fixed tab, or the sub-key itself when `tabFromSub` is set. */
  initialTab?: string;
  tabFromSub?: boolean;
}

export const GROUP_VIEWS: Readonly<Record<string, readonly GroupRow[]>> = {
  prompts: [
    { sub: 'workspace', page: 'prompts', initialTab: 'my-prompts' },
    { sub: 'templates', page: 'prompts', initialTab: 'gallery' },
    { sub: 'tools', page: 'prompts', initialTab: 'tools' },
    { sub: '*', page: 'prompts', tabFromSub: true },
  ],
  agents: [
    { sub: 'workspace', page: 'workspace', initialTab: 'results' },
    { sub: 'templates', page: 'workspace', initialTab: 'recent' },
    { sub: '*', page: 'workspace' },
  ],
  documents: [
    { sub: 'workspace', page: 'documents' },
    { sub: 'compare', page: 'documents', initialTab: 'compare' },
    { sub: '*', page: 'documentsComingSoon' },
  ],
  memory: [{ sub: '*', page: 'memory' }],
};

export const GROUP_KEYS = Object.keys(GROUP_VIEWS);

const own = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);

export function resolveView(view: string): ResolvedView {
  if (!view.includes('/')) {
    return { page: own(SINGLE_VIEWS, view) ? SINGLE_VIEWS[view] : 'home' };
  }
  // Only the first two parts count; anything after a second "/" is ignored.
  const [group, sub = ''] = view.split('/');
  if (!own(GROUP_VIEWS, group)) return { page: 'home' };
  const rows = GROUP_VIEWS[group];
  const row = rows.find((r) => r.sub === sub) ?? rows.find((r) => r.sub === '*')!;
  const resolved: ResolvedView = { page: row.page, key: view, subKey: sub };
  const tab = row.tabFromSub ? sub : row.initialTab;
  if (tab !== undefined) resolved.initialTab = tab;
  return resolved;
}

/** The group a view unfolds, or null: the part before the first "/". */
export function groupOfView(view: string): string | null {
  const i = view.indexOf('/');
  return i < 0 ? null : view.slice(0, i);
}
