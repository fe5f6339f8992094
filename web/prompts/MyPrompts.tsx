// My Prompts: the user's prompts as cards, filtered and sorted as stored,
// with the editor dialog and the category manager.
import { useEffect, useMemo, useState, type ReactElement } from 'react';
import { Button, Divider, Dropdown, Empty, Form, message as kitMessage, theme } from 'antd';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { Icon } from '../shell/components/Icon';
import { useDirection } from '../shell/theme/direction';
import { PageHeader } from '../shell/components/blocks';
import { hasOpenDialog, hasOpenKitPopup, POPUP_MARK } from '../shell/common/popups';
import { useKeyBinding } from '../shell/hooks/keyBinding';
import { startMyPromptsTour } from './tours';
import { CardItem } from './CardItem';
import { CategoryManager } from './CategoryManager';
import { filterChanges, visiblePrompts } from './myPrompts';
import { PromptModal, type PromptFormValues } from './PromptModal';
import { promptsStore, type Prompt, type PromptCategory, type SortBy } from './promptsStore';
import { useEditorDetour } from './useEditorDetour';
import { usePromptPageLook } from './usePromptPageLook';

const SORTS: Array<{ key: SortBy; text: string; icon: ReactElement }> = [
  { key: 'name-asc', text: 'workspace.prompts.myprompts.sort_name_asc', icon: <Icon name="i-lucide:arrow-up-narrow-wide" size={16} /> },
  {
    key: 'name-desc',
    text: 'workspace.prompts.myprompts.sort_name_desc',
    icon: <Icon name="i-lucide:arrow-up-narrow-wide" size={16} style={{ transform: 'rotate(180deg)' }} />,
  },
  { key: 'recent', text: 'workspace.prompts.myprompts.sort_recent', icon: <Icon name="i-lucide:clock" size={16} /> },
  { key: 'favorites', text: 'workspace.prompts.myprompts.sort_favorites', icon: <Icon name="i-lucide:star" size={16} /> },
];

const colorDot = (color: string) => (
  <span style={{ display: 'inline-block', width: 8, height: 8, borderRadius: '50%', background: color, marginInlineEnd: 8 }} />
);

export function MyPrompts() {
  const { t, i18n } = useTranslation();
  const { prompts, categories, filters } = useSnapshot(promptsStore);
  const { showFavorites, categoryFilter, sortBy } = filters.myPrompts;
  const [editorOpen, setEditorOpen] = useState(false);
  const [editing, setEditing] = useState<Prompt | null>(null);
  const [panelOpen, setPanelOpen] = useState(false);
  const [form] = Form.useForm<PromptFormValues>();
  const detour = useEditorDetour(form, setEditorOpen);
  const [toasts, toastHolder] = kitMessage.useMessage();
  const { token } = theme.useToken();
  const { direction } = useDirection();
  usePromptPageLook();

  // The tour waits for the page; leaving the page cancels it or ends it.
  useEffect(() => startMyPromptsTour(), []);
  // Escape closes the filter panel as it closes a menu: a menu open in the
  // panel or a dialog goes first, and the window stays (it sees the mark).
  useKeyBinding('esc', () => {
    if (panelOpen && !hasOpenKitPopup() && !hasOpenDialog()) setPanelOpen(false);
  });

  const list = useMemo(
    () => visiblePrompts(prompts as Prompt[], { showFavorites, categoryFilter, sortBy }, i18n.language),
    [prompts, showFavorites, categoryFilter, sortBy, i18n.language],
  );
  const update = promptsStore.actions.updateMyPromptsFilter;
  const categoryOf = (id: string | undefined) => (id ? categories.find((c) => c.id === id) : undefined);

  const openNew = () => {
    setEditing(null);
    form.resetFields();
    setEditorOpen(true);
  };
  const openEdit = (id: string) => {
    const prompt = promptsStore.prompts.find((p) => p.id === id);
    if (!prompt) return;
    setEditing(prompt);
    form.setFieldsValue({ title: prompt.title, content: prompt.content, categoryId: prompt.categoryId ?? '' });
    setEditorOpen(true);
  };
  const closeEditor = () => {
    setEditorOpen(false);
    detour.editorDone();
  };

  return (
    <div className="result-content prompt-pages">
      {toastHolder}
      <PageHeader
        data-tour="myprompts-page-title"
        title={t('workspace.prompts.myprompts.title')}
        description={t('workspace.prompts.myprompts.description')}
        breadcrumbItems={[{ label: t('workspace.header.prompts.title') }, { label: t('workspace.prompts.myprompts.title') }]}
      />
      {/* Below the button the open panel would cover the first cards' tags: the row makes room for it. */}
      <div
        data-tour="prompts-filters"
        className="mb-20 flex items-end justify-between"
        style={panelOpen && direction === 'rtl' ? { paddingBottom: 60 } : undefined}
      >
        <div data-tour="prompts-management-controls" className="flex items-center" style={{ gap: 8, margin: '10px 40px' }}>
          <Button type="primary" data-tour="prompts-new-button" className="new-prompt-button" style={{ height: 40 }} icon={<Icon name="i-lucide:plus" size={16} />} onClick={openNew}>
            {t('workspace.prompts.myprompts.new_prompt')}
          </Button>
          <Button className="manage-categories-button" style={{ height: 40 }} icon={<Icon name="i-lucide:folder" size={16} />} onClick={detour.openManager}>
            {t('workspace.prompts.categories.manage_categories')}
          </Button>
          <Divider type="vertical" style={{ height: 40, margin: '0 4px' }} />
          <div style={{ position: 'relative' }}>
            <Button
              data-tour="prompts-filter-button"
              className="prompts-filter-button"
              aria-label={t('workspace.prompts.myprompts.toggle_filters')}
              type={panelOpen ? 'primary' : 'default'}
              style={{ width: 40, height: 40 }}
              icon={<Icon name="i-lucide:filter" size={16} />}
              onClick={() => setPanelOpen((o) => !o)}
            />
            {panelOpen && (
              <div
                {...{ [POPUP_MARK]: '' }}
                className="prompts-filter-panel flex items-center"
                style={{
                  position: 'absolute',
                  // Right to left, the button stands at the row's far end and a panel to its left would leave the page.
                  ...(direction === 'rtl' ? { left: 0, top: '100%' } : { right: '100%', top: 0 }),
                  zIndex: 10,
                  gap: 4,
                  padding: 4,
                  borderRadius: 4,
                  boxShadow: '0 2px 8px rgba(0, 0, 0, 0.15)',
                  background: `var(--background-color, ${token.colorBgElevated})`,
                  margin: direction === 'rtl' ? '4px 4px 0' : '0 4px',
                  whiteSpace: 'nowrap',
                }}
              >
                <Dropdown
                  trigger={['click']}
                  menu={{
                    className: 'prompts-category-menu',
                    items: [
                      { key: '', label: t('workspace.prompts.myprompts.filter_all') },
                      ...(categories as PromptCategory[]).map((c) => ({
                        key: c.id,
                        label: (
                          <span className="inline-flex items-center">
                            {colorDot(c.color)}
                            {t('workspace.prompts.myprompts.filter_category', { category: c.name })}
                          </span>
                        ),
                      })),
                    ],
                    onClick: ({ key }) => update(key === '' ? filterChanges.allCategories() : filterChanges.category(key)),
                  }}
                >
                  <Button className="prompts-category-filter" style={{ height: 40, margin: '4px 8px 4px 0' }} icon={<Icon name="i-lucide:filter" size={16} />}>
                    {t('promptModal.category.category')}
                  </Button>
                </Dropdown>
                <Button
                  className="prompts-favorites-filter"
                  type={showFavorites ? 'primary' : 'default'}
                  style={{ height: 40, margin: '4px 8px 4px 0' }}
                  icon={<Icon name={showFavorites ? 'i-lucide-filled:heart' : 'i-lucide:heart'} size={16} color={showFavorites ? 'rgb(239 68 68)' : undefined} />}
                  onClick={() => update(filterChanges.favorites(showFavorites))}
                >
                  {t('workspace.prompts.myprompts.filter_favorites')}
                </Button>
                <Dropdown
                  trigger={['click']}
                  menu={{
                    className: 'prompts-sort-menu',
                    items: SORTS.map((s) => ({ key: s.key, icon: s.icon, label: t(s.text) })),
                    onClick: ({ key }) => update(filterChanges.sort(key as SortBy)),
                  }}
                >
                  <Button className="prompts-sort" style={{ height: 40, margin: '4px 0' }} icon={<Icon name="i-lucide:arrow-up-narrow-wide" size={16} />}>
                    {t('workspace.prompts.myprompts.sort')}
                  </Button>
                </Dropdown>
              </div>
            )}
          </div>
        </div>
        <div />
      </div>
      {list.length > 0 ? (
        <div className="response-list">
          {list.map((p) => {
            const category = categoryOf(p.categoryId);
            return (
              <CardItem
                key={p.id}
                title={p.title}
                content={p.content}
                isFavorite={p.isFavorite}
                category={category?.name}
                categoryColor={category?.color}
                className="workspace-response-item"
                onEdit={() => openEdit(p.id)}
                onFavorite={() => promptsStore.actions.toggleFavorite(p.id)}
              />
            );
          })}
        </div>
      ) : (
        <Empty className="prompts-empty" image={Empty.PRESENTED_IMAGE_SIMPLE} style={{ padding: 8 }} description={t('workspace.prompts.myprompts.no_prompts')}>
          <Button type="primary" className="create-first-prompt" icon={<Icon name="i-lucide:plus" size={16} />} onClick={openNew}>
            {t('workspace.prompts.myprompts.create_first_prompt')}
          </Button>
        </Empty>
      )}
      <PromptModal
        open={editorOpen}
        editingPrompt={editing}
        form={form}
        categories={categories as PromptCategory[]}
        onCancel={closeEditor}
        onOk={() => {
          closeEditor();
          form.resetFields();
          setEditing(null);
        }}
        onManageCategories={detour.manageFromEditor}
        draft={detour.draft}
        onDeletePrompt={() => void toasts.success(t('workspace.prompts.myprompts.delete_success'))}
      />
      <CategoryManager isOpen={detour.managerOpen} onClose={detour.closeManager} />
    </div>
  );
}
