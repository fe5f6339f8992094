// The studio's sidebar: brand block, Dashboard, the workspace groups (only
// when signed in), Settings and About. Its empty background moves the window.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { onDragRegionMouseDown } from '../shell/components/dragRegion';
import { useDirection } from '../shell/theme/direction';
import { Icon } from '../shell/components/Icon';
import { globalStore } from '../shell/stores/stores';
import {
  SIDEBAR_GROUPS,
  chevronFor,
  childrenShown,
  isChildHighlighted,
  isGroupHighlighted,
  type GroupEntry,
  type SidebarState,
} from './sidebar';

export interface SidebarProps {
  state: SidebarState;
  signedIn: boolean;
  onSingle: (view: 'dashboard' | 'general' | 'about') => void;
  onGroup: (group: GroupEntry) => void;
  onChild: (group: GroupEntry, child: string) => void;
}

const ACTIVE = 'var(--sidebar-active, var(--primary, #58427c))';

function Entry(props: {
  icon: string;
  text: string;
  active: boolean;
  tab?: string;
  onClick: () => void;
  end?: ReactNode;
  style?: React.CSSProperties;
}) {
  const { icon, text, active, tab, onClick, end, style } = props;
  return (
    <div
      data-tab={tab}
      role="button"
      tabIndex={0}
      className={`sidebar-entry flex items-center gap-8 cursor-pointer rounded-10 py-8 px-12 ${active ? 'is-active' : ''}`}
      style={{
        color: active ? ACTIVE : 'var(--ant-color-text)',
        borderBottom: `2px solid ${active ? ACTIVE : 'transparent'}`,
        ...style,
      }}
      onClick={onClick}
      onKeyDown={(e) => {
        if (e.key === 'Enter' || e.key === ' ') onClick();
      }}
    >
      <span className="sidebar-icon inline-flex items-center justify-center w-28 h-28">
        <Icon name={icon} size={20} />
      </span>
      <span className="flex-1 truncate">{text}</span>
      {end}
    </div>
  );
}

function Divider({ space }: { space: number }) {
  return <div style={{ height: 1, background: 'var(--ant-color-split)', margin: `${space}px 0` }} />;
}

export function Sidebar({ state, signedIn, onSingle, onGroup, onChild }: SidebarProps) {
  const { t } = useTranslation();
  const { direction } = useDirection();
  const { appName } = useSnapshot(globalStore).env;
  const { view } = state;
  return (
    <aside
      className="preference-sidebar flex flex-col gap-4 h-full"
      data-drag-region
      onMouseDown={onDragRegionMouseDown}
      style={{ width: 300, flexShrink: 0, padding: 14, boxSizing: 'border-box', background: 'var(--bg-primary, #ffffff)', overflow: 'hidden' }}
    >
      <div
        className="brand flex flex-col items-center cursor-pointer"
        onClick={() => onSingle('dashboard')}
        style={{ textAlign: 'center' }}
      >
        <img
          src="/logo-header.png"
          alt="Tervox AI Studio"
          width={48}
          height={48}
          style={{ objectFit: 'contain', background: 'transparent', margin: '4px 0' }}
        />
        <div style={{ fontSize: 18, fontWeight: 600, color: 'var(--ant-color-text)' }}>{appName}</div>
        <div style={{ fontSize: 16, whiteSpace: 'nowrap', color: 'var(--ant-color-text-secondary)' }}>{t('preference.slogan')}</div>
      </div>
      <Divider space={8} />
      {/* The 660 px window holds every entry with a second group unfolded only
          with the entries 8 px high inside, a 48 px logo and 8 px below the
          brand; should they still not fit, only the entries scroll, never
          Settings and About. */}
      <nav
        className="sidebar-entries flex flex-col gap-2"
        data-drag-region
        onMouseDown={onDragRegionMouseDown}
        style={{ flex: '1 1 auto', minHeight: 0, overflowY: 'auto' }}
      >
      <Entry
        icon="i-lucide:layout-grid"
        text={t('preference.menu.title.dashboard')}
        tab="dashboard"
        active={view === 'dashboard'}
        onClick={() => onSingle('dashboard')}
      />
      {signedIn &&
        SIDEBAR_GROUPS.map((group) => {
          const open = childrenShown(state, group);
          return (
            <div key={group.key} className="flex flex-col gap-2">
              <Entry
                icon={group.icon}
                text={t(group.text)}
                tab={group.key}
                active={isGroupHighlighted(view, group.key)}
                onClick={() => onGroup(group)}
                end={
                  <Icon
                    name={group.folds ? chevronFor(open, direction) : 'i-lucide:chevron-down'}
                    size={16}
                    className="sidebar-chevron"
                  />
                }
              />
              {open &&
                group.children.map((child) => {
                  const active = isChildHighlighted(view, group.key, child.key);
                  return (
                    <div
                      key={child.key}
                      role="button"
                      tabIndex={0}
                      className="sidebar-child flex items-center gap-8 cursor-pointer rounded-8 py-2 px-12"
                      data-child={`${group.key}/${child.key}`}
                      style={{
                        marginInlineStart: 36,
                        color: active ? ACTIVE : 'var(--ant-color-text)',
                        background: active ? 'var(--selected)' : undefined,
                      }}
                      onClick={() => onChild(group, child.key)}
                    >
                      <Icon name={child.icon} size={16} />
                      <span className="truncate">{t(child.text)}</span>
                    </div>
                  );
                })}
            </div>
          );
        })}
      </nav>
      <Divider space={10} />
      <Entry
        icon="i-lucide:bolt"
        text={t('preference.menu.title.settings')}
        tab="general"
        active={view === 'general'}
        onClick={() => onSingle('general')}
      />
      <Entry
        icon="i-lucide:info"
        text={t('preference.menu.title.about')}
        active={view === 'about'}
        onClick={() => onSingle('about')}
        style={{ marginTop: 2 }}
      />
    </aside>
  );
}
