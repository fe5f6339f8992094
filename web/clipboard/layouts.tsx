// The panel's two page layouts, its header strip and its search bar.
import { useCallback, useEffect, useRef, useState, type HTMLAttributes, type ReactNode } from 'react';
import { Button } from 'antd';
import { useTranslation } from 'react-i18next';
import { Icon } from '../shell/components/Icon';
import { ScrollArea } from '../shell/components/ScrollArea';
import { isLinux, isWindows } from '../shell/common/values';
import { onDragRegionMouseDown } from '../shell/components/dragRegion';
import { HistoryList } from './HistoryList';
import { PanelNotices } from './PanelNotices';
import { usePanel } from './panelState';
import { TextInput } from '../shell/components/TextBox';

export function PanelHeader() {
  const { t } = useTranslation();
  return (
    <ScrollArea thumbSize={0}>
      <div className="w-full flex justify-center py-4 px-6 box-border" data-testid="panel-header" data-drag-region onMouseDown={onDragRegionMouseDown}>
        <div
          className="flex gap-4 p-6 rounded-8 shadow-sm"
          data-testid="panel-tabs"
          style={{ background: 'var(--ant-color-fill-tertiary)' }}
          onMouseDown={onDragRegionMouseDown}
        >
          <div
            className="flex items-center justify-center gap-6 p-8 min-w-110 rounded-8 shadow-sm -translate-y-px"
            data-testid="panel-tab"
            style={{ background: 'var(--ant-color-bg-container)' }}
          >
            <span className="text-18 font-medium tracking-wide" data-testid="panel-title">
              {t('clipboard.title')}
            </span>
            <Icon name="i-lucide:brain-circuit" size={20} />
          </div>
        </div>
      </div>
    </ScrollArea>
  );
}

export function SearchBar(props: HTMLAttributes<HTMLDivElement>) {
  const { state } = usePanel();
  // The field keeps its own text: rendering the kit's input again for every
  // key would hold back the list by as long as the query takes.
  const text = useRef('');
  const composing = useRef(false);
  const [favorite, setFavorite] = useState(Boolean(state.favorite));

  // Nothing is searched while an input method is still composing.
  const searchText = useCallback(() => {
    if (composing.current) return;
    state.search = text.current === '' ? undefined : text.current;
  }, [state]);
  useEffect(searchText, [searchText]);

  useEffect(() => {
    state.favorite = favorite;
  }, [favorite, state]);

  return (
    <div {...props} className={`flex items-center ${props.className ?? ''}`}>
      <TextInput
        size="large"
        allowClear
        className="flex-1"
        data-testid="search"
        prefix={<Icon name="i-lucide:search" />}
        defaultValue=""
        onChange={(e) => {
          text.current = e.target.value;
          searchText();
        }}
        onCompositionStart={() => {
          composing.current = true;
        }}
        onCompositionEnd={(e) => {
          composing.current = false;
          text.current = (e.target as HTMLInputElement).value;
          searchText();
        }}
      />
      <Button
        size="large"
        type="text"
        style={{ marginInlineStart: 6, marginInlineEnd: 12 }}
        data-testid="favorite-filter"
        onClick={() => setFavorite((f) => !f)}
        icon={
          favorite ? (
            <Icon name="i-lucide-filled:heart" size={18} color="#ff4d4f" />
          ) : (
            <Icon name="i-lucide:heart" size={18} color="#999" />
          )
        }
      />
    </div>
  );
}

export function FloatLayout() {
  // Square corners on Windows are asked for; on Linux the radius always applies.
  const radius = isWindows() ? undefined : 10;
  return (
    <div
      className="floating-window h-screen overflow-hidden box-border"
      data-testid="panel-frame"
      style={{
        background: 'var(--ant-color-bg-layout)',
        borderRadius: radius,
        border: isLinux() ? '1px solid var(--ant-color-border)' : undefined,
      }}
    >
      <div className="flex flex-col gap-12 py-2 h-full box-border" data-testid="panel-stack" data-drag-region onMouseDown={onDragRegionMouseDown}>
        <div className="flex flex-col gap-12 flex-1 min-h-0 overflow-hidden" data-testid="panel-body" data-drag-region onMouseDown={onDragRegionMouseDown}>
          <div className="w-full" data-drag-region onMouseDown={onDragRegionMouseDown}>
            <PanelHeader />
          </div>
          <SearchBar className="mx-12" data-testid="search-bar" />
          <PanelNotices className="mx-12" />
          <HistoryList />
        </div>
      </div>
    </div>
  );
}

export function DockLayout({ children }: { children?: ReactNode }) {
  return (
    <div className="flex h-screen flex-col box-border" style={{ background: 'var(--ant-color-bg-layout)', borderTopLeftRadius: 16, borderTopRightRadius: 16 }}>
      <PanelNotices className="m-12" />
      {children}
    </div>
  );
}
