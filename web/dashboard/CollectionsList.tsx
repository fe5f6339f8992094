// The Local Memory page's collections: the list, the selection and the add form.
import { useState } from 'react';
import { Button, Typography } from 'antd';
import { useTranslation } from 'react-i18next';
import { Icon } from '../shell/components/Icon';
import type { MemoryCollection } from './memory';
import { TextInput } from '../shell/components/TextBox';

export interface CollectionsListProps {
  collections: readonly MemoryCollection[];
  selectedCollectionId: string;
  onSelectCollection: (collection: MemoryCollection) => void;
  onAddCollection: (name: string) => boolean;
}

export function CollectionsList({ collections, selectedCollectionId, onSelectCollection, onAddCollection }: CollectionsListProps) {
  const { t } = useTranslation();
  const [adding, setAdding] = useState(false);
  const [name, setName] = useState('');
  const k = 'workspace.prompts.memory.collections.';

  const submit = () => {
    // A blank name is ignored and the form stays open with what was typed.
    if (!onAddCollection(name)) return;
    setName('');
    setAdding(false);
  };

  return (
    <div className="memory-collections" style={{ flex: 1, minHeight: 0, display: 'flex', flexDirection: 'column' }}>
      <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', padding: '8px 12px' }}>
        <Typography.Title level={5} style={{ margin: 0 }}>
          {t(`${k}title`)}
        </Typography.Title>
        <Button
          type="text"
          size="small"
          className="memory-add-collection"
          aria-label={t(`${k}add_collection`)}
          icon={<Icon name="i-lucide:plus" size={16} />}
          onClick={() => setAdding(true)}
        />
      </div>
      {adding && (
        <div style={{ padding: '0 12px 8px' }}>
          <TextInput
            autoFocus
            className="memory-new-collection"
            value={name}
            placeholder={t(`${k}new_collection_placeholder`)}
            onChange={(e) => setName(e.target.value)}
            onPressEnter={submit}
            suffix={
              <Button type="text" size="small" className="memory-add-submit" onClick={submit}>
                {t(`${k}add`)}
              </Button>
            }
          />
        </div>
      )}
      <div style={{ overflowY: 'auto', flex: 1 }} role="list">
        {collections.map((c) => {
          const selected = c.id === selectedCollectionId;
          return (
            <button
              type="button"
              role="listitem"
              key={c.id}
              data-collection={c.id}
              aria-current={selected ? 'true' : undefined}
              className={`memory-collection${selected ? ' selected' : ''}`}
              onClick={() => onSelectCollection(c)}
            >
              <Icon name="i-lucide:folder" size={16} color={selected ? '#1890ff' : '#8c8c8c'} />
              <span className="memory-collection-name" style={{ fontWeight: selected ? 700 : undefined }}>
                {c.name}
              </span>
              <Typography.Text type="secondary" className="memory-collection-count">
                {c.itemCount}
              </Typography.Text>
            </button>
          );
        })}
      </div>
    </div>
  );
}
