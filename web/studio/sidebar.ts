// The studio sidebar as data, and how clicks and view events move the
// layout's view and unfolded group. No DOM here.

export interface SidebarState {
  view: string;
  /** The group whose children show; the prompts group shows them always. */
  openGroup: string | null;
}

export const INITIAL_SIDEBAR: SidebarState = { view: 'home', openGroup: 'prompts' };

export interface ChildEntry {
  key: string;
  icon: string;
  text: string;
}

export interface GroupEntry {
  key: string;
  icon: string;
  text: string;
  /** False for the prompts group, whose children never fold. */
  folds: boolean;
  children: readonly ChildEntry[];
}

const WORKSPACE = 'preference.menu.title.workspace_item';
const TEMPLATES = 'preference.menu.title.templates_item';

export const SIDEBAR_GROUPS: readonly GroupEntry[] = [
  {
    key: 'prompts',
    icon: 'i-lucide:message-circle-code',
    text: 'preference.menu.title.prompts',
    folds: false,
    children: [
      { key: 'workspace', icon: 'i-lucide:home', text: WORKSPACE },
      { key: 'templates', icon: 'i-lucide:file-plus', text: TEMPLATES },
      { key: 'tools', icon: 'i-lucide:sparkles', text: 'workspace.prompts.tools.title' },
    ],
  },
  {
    key: 'agents',
    icon: 'i-lucide:sparkles',
    text: 'preference.menu.title.agent',
    folds: true,
    children: [
      { key: 'workspace', icon: 'i-lucide:home', text: WORKSPACE },
      { key: 'templates', icon: 'i-lucide:file-plus', text: TEMPLATES },
    ],
  },
  {
    key: 'documents',
    icon: 'i-lucide:file-plus',
    text: 'preference.menu.title.document_agent',
    folds: true,
    children: [
      { key: 'workspace', icon: 'i-lucide:file-plus', text: 'document_generator.title' },
      { key: 'compare', icon: 'i-lucide:diff', text: 'document_compare.title' },
    ],
  },
  {
    key: 'memory',
    icon: 'i-lucide:brain-circuit',
    text: 'preference.menu.title.memory',
    folds: true,
    children: [
      { key: 'workspace', icon: 'i-lucide:layout-dashboard', text: WORKSPACE },
      { key: 'templates', icon: 'i-lucide:file-plus', text: TEMPLATES },
    ],
  },
];

export interface Step {
  state: SidebarState;
  /** Whether the content area scrolls back to its top. */
  scroll: boolean;
}

/** A "window-view-change" for the studio: a view with "/" unfolds its group. */
export function followView(state: SidebarState, view: string): SidebarState {
  const slash = view.indexOf('/');
  return { view, openGroup: slash < 0 ? state.openGroup : view.slice(0, slash) };
}

/** Brand block, Dashboard, Settings and About. */
export function clickSingle(state: SidebarState, view: 'dashboard' | 'general' | 'about'): Step {
  return { state: { ...state, view }, scroll: true };
}

export function clickGroup(state: SidebarState, group: GroupEntry): Step {
  if (group.folds && state.openGroup === group.key) return { state: { ...state, openGroup: null }, scroll: false };
  return { state: { view: `${group.key}/workspace`, openGroup: group.key }, scroll: true };
}

export function clickChild(_state: SidebarState, group: string, child: string): Step {
  return { state: { view: `${group}/${child}`, openGroup: group }, scroll: false };
}

export const isGroupHighlighted = (view: string, group: string) => view === group || view.startsWith(`${group}/`);
export const isChildHighlighted = (view: string, group: string, child: string) => view === `${group}/${child}`;

export function childrenShown(state: SidebarState, group: GroupEntry): boolean {
  return !group.folds || state.openGroup === group.key;
}

/** Where a fold chevron points: down while open, else toward the reading direction. */
export function chevronFor(open: boolean, direction: 'ltr' | 'rtl'): string {
  if (open) return 'i-lucide:chevron-down';
  return direction === 'rtl' ? 'i-lucide:chevron-left' : 'i-lucide:chevron-right';
}
