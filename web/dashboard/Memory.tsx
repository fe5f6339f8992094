// The Local Memory page: a demonstration of a searchable clipboard memory
// over built-in sample items. Nothing here is kept once the page goes.
import { useEffect, useMemo, useState } from 'react';
import { Button, Tooltip, Typography } from 'antd';
import { useTranslation } from 'react-i18next';
import { sanitizeHtml } from '../shell/common/sanitizer';
import { Icon } from '../shell/components/Icon';
import { useDirection } from '../shell/theme/direction';
import { CollectionsList } from './CollectionsList';
import './memory.css';
import {
  SAMPLE_MEMORY_ITEMS,
  defaultCollections,
  filterForCollection,
  itemIcon,
  itemLabel,
  newCollection,
  quickActions,
  showsSimilarItems,
  typeDescription,
  visibleItems,
  type MemoryCollection,
  type MemoryItem,
} from './memory';
import { TextArea, TextInput } from '../shell/components/TextBox';

const m = 'workspace.prompts.memory.';

const CATEGORIES = [
  { filter: 'all', key: 'sidebar.all' },
  { filter: 'text', key: 'sidebar.text' },
  { filter: 'image', key: 'sidebar.images' },
  { filter: 'url', key: 'sidebar.urls' },
] as const;

function ItemIcon({ item }: { item: MemoryItem }) {
  const { icon, color } = itemIcon(item);
  return <Icon name={icon} size={20} color={color} />;
}

function ItemRow({ item, selected, onSelect }: { item: MemoryItem; selected: boolean; onSelect: () => void }) {
  const { t } = useTranslation();
  return (
    <button type="button" className={`memory-item${selected ? ' selected' : ''}`} data-item={item.id} onClick={onSelect}>
      <div className="memory-item-top">
        <span className="memory-item-label">
          <ItemIcon item={item} />
          <span>{itemLabel(item)}</span>
          {item.starred && <Icon name="i-iconamoon:star-fill" size={16} color="#fadb14" className="memory-star-filled" />}
        </span>
        <Typography.Text type="secondary">
          <span dir="auto">{item.timeAgo}</span>
        </Typography.Text>
      </div>
      {item.type === 'image' ? (
        <div className="memory-item-image">
          <img src={item.content} alt="Preview" />
        </div>
      ) : (
        <div className="memory-item-preview" dir="auto">
          {item.content}
        </div>
      )}
      <div className="memory-item-bottom">
        <Typography.Text type="secondary">
          {t(`${m}item.from`)} <span dir="auto">{item.source}</span>
        </Typography.Text>
        {item.chars !== undefined && <Typography.Text type="secondary">{t(`${m}item.chars`, { count: item.chars })}</Typography.Text>}
      </div>
      {item.note && (
        <div className="memory-item-note">
          <Icon name="i-lucide:message-square" size={12} />
          <span dir="auto">{item.note}</span>
        </div>
      )}
    </button>
  );
}

function Fact({ label, value }: { label: string; value: string | number }) {
  return (
    <div>
      <div className="memory-fact-label">{label}</div>
      <div className="memory-fact-value" dir="auto">
        {value}
      </div>
    </div>
  );
}

export function MemoryDetails({ item, onClose }: { item: MemoryItem; onClose: () => void }) {
  const { t } = useTranslation();
  const [note, setNote] = useState(item.note ?? '');
  // The field shows the selected item's note again whenever the item changes.
  useEffect(() => setNote(item.note ?? ''), [item]);
  const safeHtml = useMemo(() => (item.type === 'html' ? sanitizeHtml(item.content) : ''), [item]);
  const starTip = item.starred ? 'Unstar' : 'Star';
  return (
    <div className="memory-details" data-details={item.id}>
      <div className="memory-details-header">
        <h3 className="memory-details-title">
          <ItemIcon item={item} />
          <span>{itemLabel(item)}</span>
        </h3>
        <div className="memory-details-tools">
          <Tooltip title={starTip}>
            <Button type="text" aria-label={starTip} icon={<Icon name={item.starred ? 'i-iconamoon:star-fill' : 'i-lucide:star'} size={16} color={item.starred ? '#fadb14' : undefined} />} />
          </Tooltip>
          <Tooltip title={t(`${m}details.edit`)}>
            <Button type="text" aria-label={t(`${m}details.edit`)} icon={<Icon name="i-lucide:edit" size={16} />} />
          </Tooltip>
          <Tooltip title={t(`${m}details.delete`)}>
            <Button type="text" aria-label={t(`${m}details.delete`)} icon={<Icon name="i-lucide:trash-2" size={16} />} />
          </Tooltip>
          <Tooltip title="Close">
            <Button type="text" aria-label="Close" className="memory-details-close" icon={<Icon name="i-lucide:x" size={16} />} onClick={onClose} />
          </Tooltip>
        </div>
      </div>

      <div className="memory-content-box">
        {item.type === 'image' ? (
          <img src={item.content} alt="Clipboard content" style={{ maxWidth: '100%' }} />
        ) : item.type === 'html' ? (
          <>
            <div className="memory-html-caption" dir="ltr">
              HTML content preview:
            </div>
            <div className="memory-html-preview" dir="auto" dangerouslySetInnerHTML={{ __html: safeHtml }} />
            <pre className="memory-source" dir="auto">
              {item.content}
            </pre>
          </>
        ) : (
          <pre className="memory-source" dir="auto">
            {item.content}
          </pre>
        )}
        <Tooltip title={t(`${m}details.copy`)}>
          <Button type="text" size="small" className="memory-copy" aria-label={t(`${m}details.copy`)} icon={<Icon name="i-lucide:copy" size={14} />} />
        </Tooltip>
      </div>

      <div className="memory-facts">
        <Fact label={t(`${m}details.copied_from`)} value={item.source} />
        <Fact label={t(`${m}details.copied_at`)} value={item.timestamp} />
        {item.chars !== undefined && <Fact label={t(`${m}details.character_count`)} value={item.chars} />}
        <Fact label={t(`${m}details.type`)} value={typeDescription(item)} />
      </div>

      <div className="memory-note-box">
        <div className="memory-note-heading">
          <Icon name="i-lucide:message-square" size={14} />
          <span>{t(`${m}details.note`)}</span>
        </div>
        <TextArea
          className="memory-note"
          value={note}
          rows={3}
          placeholder={t(`${m}details.note_placeholder`)}
          onChange={(e) => setNote(e.target.value)}
        />
        <div style={{ textAlign: 'right' }}>
          <Button type="link" size="small">
            {t(`${m}details.save`)}
          </Button>
        </div>
      </div>

      <div className="memory-section-title">{t(`${m}details.quick_actions`)}</div>
      <div className="memory-quick-actions">
        {quickActions(item).map((a) => (
          <Button
            key={a.key}
            data-action={a.key}
            type={a.style === 'primary' ? 'primary' : 'default'}
            danger={a.style === 'danger'}
            icon={<Icon name={a.icon} size={14} />}
          >
            {t(a.textKey)}
          </Button>
        ))}
      </div>

      {showsSimilarItems(item) && (
        <div className="memory-similar">
          <div className="memory-section-title">{t(`${m}details.similar_items`)}</div>
          <div className="memory-similar-row">
            <div className="memory-similar-text" dir="ltr">
              The Tervox AI Studio Clipboard Manager is a powerful tool for managing...
            </div>
            <div className="memory-similar-meta">
              <Typography.Text type="secondary">
                <span dir="ltr">3 days ago</span>
              </Typography.Text>
              <Typography.Text type="secondary">{t(`${m}details.similar_percentage`, { percentage: 75 })}</Typography.Text>
            </div>
          </div>
        </div>
      )}
    </div>
  );
}

export function Memory() {
  const { t } = useTranslation();
  const { direction } = useDirection();
  const [search, setSearch] = useState('');
  const [typeFilter, setTypeFilter] = useState('all');
  const [collectionId, setCollectionId] = useState('all');
  // Names in the language of the moment the page opened.
  const [collections, setCollections] = useState<MemoryCollection[]>(() => defaultCollections(t));
  const [selected, setSelected] = useState<MemoryItem | null>(null);

  const items = visibleItems(SAMPLE_MEMORY_ITEMS, search, typeFilter);

  const selectCollection = (c: MemoryCollection) => {
    setCollectionId(c.id);
    setTypeFilter(filterForCollection(c.id));
  };
  const addCollection = (name: string) => {
    const c = newCollection(name, Date.now());
    if (!c) return false;
    setCollections((list) => [...list, c]);
    return true;
  };

  return (
    <div className="memory-page" data-page="memory" dir={direction}>
      <aside className="memory-sidebar">
        <div className="memory-sidebar-title">
          <Icon name="i-lucide:clipboard" size={18} />
          <span>{t(`${m}title`)}</span>
        </div>
        <CollectionsList
          collections={collections}
          selectedCollectionId={collectionId}
          onSelectCollection={selectCollection}
          onAddCollection={addCollection}
        />
        <div className="memory-categories">
          <div className="memory-section-title" style={{ textTransform: 'uppercase' }}>
            {t(`${m}sidebar.categories`)}
          </div>
          <div className="memory-category-buttons">
            {CATEGORIES.map((c) => (
              <Button
                key={c.filter}
                size="small"
                data-category={c.filter}
                type={typeFilter === c.filter ? 'primary' : 'default'}
                onClick={() => setTypeFilter(c.filter)}
              >
                {t(`${m}${c.key}`)}
              </Button>
            ))}
          </div>
        </div>
        <Button type="text" className="memory-settings" icon={<Icon name="i-lucide:settings" size={16} />}>
          {t(`${m}sidebar.settings`)}
        </Button>
      </aside>

      <main className="memory-main">
        <div className="memory-header">
          <div className="memory-search">
            <Icon name="i-lucide:search" size={16} />
            <TextInput
              variant="borderless"
              className="memory-search-input"
              value={search}
              placeholder={t(`${m}search.placeholder`)}
              onChange={(e) => setSearch(e.target.value)}
            />
          </div>
          <div className="memory-header-buttons">
            <Button icon={<Icon name="i-lucide:filter" size={14} />}>{t(`${m}filters.filter`)}</Button>
            <Button icon={<Icon name="i-lucide:clock" size={14} />}>{t(`${m}filters.recent`)}</Button>
            <Button icon={<Icon name="i-lucide:download" size={14} />}>{t(`${m}filters.export`)}</Button>
          </div>
        </div>
        <div className="memory-body">
          <div className="memory-list" style={{ width: selected ? '50%' : '100%' }}>
            {items.length === 0 ? (
              <div className="memory-empty">{t(`${m}item.no_items`)}</div>
            ) : (
              items.map((item) => (
                <ItemRow key={item.id} item={item} selected={selected?.id === item.id} onSelect={() => setSelected(item)} />
              ))
            )}
          </div>
          {selected && <MemoryDetails item={selected} onClose={() => setSelected(null)} />}
        </div>
      </main>
    </div>
  );
}
