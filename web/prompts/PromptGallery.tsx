// The prompt gallery: the entries of the interface language as cards; a
// card opens the editor filled with its prompt, which Save adds to My Prompts.
import { useEffect, useState, type CSSProperties, type KeyboardEvent, type MouseEvent } from 'react';
import { Button, Card, Divider, Empty, Form, Spin, Tooltip, Typography, message as kitMessage, theme } from 'antd';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { Icon } from '../shell/components/Icon';
import { logger } from '../shell/common/logger';
import { globalStore } from '../shell/stores/stores';
import { useDirection } from '../shell/theme/direction';
import { PageHeader } from '../shell/components/blocks';
import { MixedText } from '../shell/components/MixedText';
import { startGalleryPromptsTour } from './tours';
import { CategoryManager } from './CategoryManager';
import {
  getGalleryError,
  getGalleryPrompts,
  initializeGalleryPrompts,
  isGalleryInitialized,
  isGalleryLoading,
  watchGallery,
  type GalleryPrompt,
} from './gallerySource';
import { addButtonLabel, galleryCardColors } from './galleryLook';
import { PromptModal, type PromptFormValues } from './PromptModal';
import { DEFAULT_AUTHOR, promptsStore, type Prompt, type PromptCategory } from './promptsStore';
import { useEditorDetour } from './useEditorDetour';
import { usePromptPageLook } from './usePromptPageLook';
import './prompts.css';

export interface GalleryAddButtonProps {
  text: string;
  onClick?: (e: MouseEvent) => void;
  block?: boolean;
  className?: string;
  style?: CSSProperties;
  dataTour?: string;
}

const ADD_BUTTON_STYLE: CSSProperties = {
  background: '#ffffff',
  border: '1px solid #444444',
  color: '#444444',
  borderRadius: 10,
  height: 44,
  fontWeight: 600,
  fontSize: 15,
  boxShadow: '0 2px 6px rgba(0, 0, 0, 0.1)',
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  outline: 'none',
};

export function GalleryAddButton({ text, onClick, block, className, style, dataTour }: GalleryAddButtonProps) {
  const [hover, setHover] = useState(false);
  const [focus, setFocus] = useState(false);
  return (
    <Button
      type="text"
      block={block}
      className={className}
      data-tour={dataTour}
      onClick={onClick}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      onFocus={() => setFocus(true)}
      onBlur={() => setFocus(false)}
      style={{
        ...ADD_BUTTON_STYLE,
        ...style,
        background: hover ? '#f9f9f9' : '#ffffff',
        ...(focus ? { boxShadow: '0 0 0 2px rgba(24, 144, 255, 0.2)' } : {}),
      }}
    >
      {text}
    </Button>
  );
}

export interface GalleryCardProps {
  title: string;
  content: string;
  category?: string;
  authorName?: string;
  className?: string;
  onAddToCollection?: (title: string, content: string, authorName: string) => void;
}

export function GalleryCard({ title, content, category, authorName, className, onAddToCollection }: GalleryCardProps) {
  const { t } = useTranslation();
  const { token } = theme.useToken();
  const { direction } = useDirection();
  const { isDark } = useSnapshot(globalStore).appearance;
  const colors = galleryCardColors(token.colorPrimary, token.colorBgContainer, isDark);
  const author = authorName || DEFAULT_AUTHOR;
  const add = () => onAddToCollection?.(title, content, author);
  const onKey = (e: KeyboardEvent) => {
    if (e.target !== e.currentTarget || (e.key !== 'Enter' && e.key !== ' ')) return;
    e.preventDefault();
    add();
  };
  return (
    <Card
      hoverable
      tabIndex={0}
      dir={direction}
      data-tour="prompts-gallery-card"
      className={['gallery-card', className].filter(Boolean).join(' ')}
      onClick={add}
      onKeyDown={onKey}
      style={{
        cursor: 'pointer',
        margin: 8,
        borderRadius: 16,
        background: colors.background,
        border: `1px solid ${colors.border}`,
        boxShadow: '0 4px 8px rgba(0, 0, 0, 0.05)',
        overflow: 'hidden',
      }}
      styles={{ body: { padding: 16, display: 'flex', flexDirection: 'column', height: '100%' } }}
    >
      {/* A tag too long to stand beside the author in two lines takes a line of its own. */}
      <div className="flex flex-wrap items-center justify-between" style={{ gap: 8 }}>
        <span
          className="gallery-category"
          style={{
            fontSize: 13,
            fontWeight: 600,
            padding: '4px 12px',
            borderRadius: 20,
            background: colors.labelBackground,
            color: colors.labelText,
            textAlign: direction === 'rtl' ? 'right' : 'left',
          }}
        >
          {category || t('workspace.prompts.galleryprompts.uncategorized')}
        </span>
        <Tooltip title={t('workspace.prompts.galleryprompts.created_by')}>
          <span className="gallery-author inline-flex items-center" style={{ gap: 4, color: colors.author, fontSize: 13, fontWeight: 500, whiteSpace: 'nowrap', flex: 'none' }}>
            <Icon name="i-lucide:user" size={14} color={colors.author} />
            <bdi>{author}</bdi>
          </span>
        </Tooltip>
      </div>
      <Divider style={{ margin: '16px 0', borderColor: colors.divider }} />
      <div className="flex flex-1 items-center justify-center" style={{ padding: '8px 0' }}>
        <Typography.Title level={5} className="card-title" dir="auto" style={{ fontSize: 18, textAlign: 'center', margin: 0, lineHeight: 1.4 }}>
          <MixedText text={title} />
        </Typography.Title>
      </div>
      <Divider style={{ margin: '16px 0', borderColor: colors.divider }} />
      <div style={{ padding: '4px 0' }}>
        <GalleryAddButton
          block
          className="add-button"
          dataTour="prompts-gallery-add"
          text={addButtonLabel(t('workspace.prompts.galleryprompts.add_to_myprompts'), direction)}
          onClick={(e) => {
            e.stopPropagation();
            add();
          }}
        />
      </div>
    </Card>
  );
}

function readEntries(language: string | null | undefined): GalleryPrompt[] {
  const tag = language || 'en-US';
  logger.info(`Getting prompts for language: ${tag}`);
  const entries = getGalleryPrompts(tag);
  logger.info(`Loaded ${entries.length} prompts for language ${tag}`);
  return entries;
}

export function PromptGallery() {
  const { t } = useTranslation();
  const { language } = useSnapshot(globalStore).appearance;
  const { categories } = useSnapshot(promptsStore);
  const [entries, setEntries] = useState<GalleryPrompt[]>([]);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<Prompt | null>(null);
  const [form] = Form.useForm<PromptFormValues>();
  const detour = useEditorDetour(form, setDialogOpen);
  const [toasts, toastHolder] = kitMessage.useMessage();
  usePromptPageLook();

  // The tour waits for the page; leaving the page cancels a tour not yet shown.
  useEffect(() => startGalleryPromptsTour(), []);

  useEffect(() => {
    let live = true;
    void (async () => {
      logger.info('Loading gallery prompts...');
      if (!isGalleryInitialized()) {
        logger.info('Gallery prompts not initialized, initializing now...');
        await initializeGalleryPrompts();
      }
      if (live) setEntries(readEntries(language));
    })();
    // A download that ends after the start-up's wait brings its lists here too.
    const stop = watchGallery(() => live && setEntries(readEntries(language)));
    return () => {
      live = false;
      stop();
    };
  }, [language]);

  useEffect(() => {
    logger.info(`Language changed to ${language || 'en-US'}, updating prompts...`);
    setEntries(readEntries(language));
  }, [language]);

  const pick = (title: string, content: string) => {
    const now = Date.now();
    setEditing({ id: `temp-${now}`, title, content, categoryId: '', isFavorite: false, createdAt: now, updatedAt: now });
    setDialogOpen(true);
  };
  const close = () => {
    setDialogOpen(false);
    detour.editorDone();
    setEditing(null);
  };
  const confirm = () => {
    const { title, content, categoryId } = form.getFieldsValue() as PromptFormValues;
    promptsStore.actions.addPrompt({ title: title ?? '', content: content ?? '', ...(categoryId ? { categoryId } : {}) });
    setDialogOpen(false);
    detour.editorDone();
    form.resetFields();
    setEditing(null);
    // The store has said its own confirmation; the page says it again in its own area.
    void toasts.success(t('workspace.prompts.myprompts.create_success'));
  };

  if (isGalleryLoading() && entries.length === 0) {
    return (
      <div className="result-content flex items-center justify-center p-8">
        <Spin size="large" />
      </div>
    );
  }
  if (getGalleryError() && entries.length === 0) {
    return (
      <div className="result-content">
        {toastHolder}
        <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} className="p-8" description={t('workspace.prompts.galleryprompts.fetch_error')} />
      </div>
    );
  }
  return (
    <div className="result-content prompt-pages">
      {toastHolder}
      <PageHeader
        data-tour="gallery-page-title"
        title={t('workspace.prompts.galleryprompts.title')}
        description={t('workspace.prompts.galleryprompts.description')}
        breadcrumbItems={[
          { key: '/prompts', label: t('workspace.header.prompts.title') },
          { key: '/prompts/gallery', label: t('workspace.prompts.galleryprompts.title') },
        ]}
      />
      <div className="response-list gallery-grid grid grid-cols-1 gap-6 md:grid-cols-2" data-tour="gallery-filter-controls">
        {entries.length > 0 ? (
          entries.map((entry, i) => (
            <GalleryCard
              key={`${i}-${entry.title}`}
              title={entry.title}
              content={entry.content}
              category={entry.category}
              authorName={typeof entry.author === 'string' ? entry.author : undefined}
              className="gallery-card gallery-item workspace-response-item"
              onAddToCollection={pick}
            />
          ))
        ) : (
          <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} className="p-8" description={t('workspace.prompts.galleryprompts.no_results')} />
        )}
      </div>
      <PromptModal
        open={dialogOpen}
        editingPrompt={editing}
        form={form}
        categories={categories as PromptCategory[]}
        onCancel={close}
        onOk={confirm}
        onManageCategories={detour.manageFromEditor}
        draft={detour.draft}
      />
      <CategoryManager isOpen={detour.managerOpen} onClose={detour.closeManager} />
    </div>
  );
}
