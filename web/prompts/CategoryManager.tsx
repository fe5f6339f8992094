// The category manager: the list of categories with the form that creates,
// renames and recolours them, and the colour select of that form.
import { useEffect, useRef, useState } from 'react';
import { App, Button, Dropdown, Empty, Form, Modal, Table, Tooltip, type InputRef } from 'antd';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { Icon } from '../shell/components/Icon';
import { DEFAULT_CATEGORY_COLOR, categoryColors, categoryTagColors, colorNameKey } from './categoryColors';
import { promptsStore, type PromptCategory } from './promptsStore';
import { TextInput } from '../shell/components/TextBox';

const BLUE = '#1677ff';
const swatch = (color: string) => (
  <span className="color-swatch" style={{ display: 'inline-block', width: 16, height: 16, borderRadius: '50%', background: color, flex: 'none' }} />
);

export function CategoryColorSelect({ value, onChange }: { value?: string; onChange?: (color: string) => void }) {
  const { t } = useTranslation();
  const name = colorNameKey(value);
  return (
    <Dropdown
      trigger={['click']}
      placement="bottom"
      menu={{
        className: 'category-color-menu',
        items: categoryColors.map((c) => ({
          key: c.color,
          label: (
            <span className="inline-flex items-center" style={{ gap: 8 }}>
              {swatch(c.color)}
              {t(`workspace.prompts.categories.color_${c.key}`)}
            </span>
          ),
        })),
        onClick: ({ key }) => onChange?.(key),
      }}
    >
      <Button block className="category-color-select flex items-center" style={{ justifyContent: 'space-between' }}>
        <span className="inline-flex items-center" style={{ gap: 8 }}>
          {value && swatch(value)}
          {name ? t(name) : ''}
        </span>
        <Icon name="i-lucide:chevron-down" size={14} />
      </Button>
    </Dropdown>
  );
}

interface CategoryFormValues {
  name: string;
  color: string;
}

const INITIAL_FORM: CategoryFormValues = { name: '', color: DEFAULT_CATEGORY_COLOR };

export function CategoryManager({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) {
  const { t } = useTranslation();
  const { message, modal } = App.useApp();
  const { categories } = useSnapshot(promptsStore);
  const [formOpen, setFormOpen] = useState(false);
  const [editing, setEditing] = useState<PromptCategory | null>(null);
  const [form] = Form.useForm<CategoryFormValues>();
  const name = Form.useWatch('name', form);
  const nameInput = useRef<InputRef>(null);

  useEffect(() => {
    if (formOpen) setTimeout(() => nameInput.current?.focus(), 0);
  }, [formOpen]);

  const openNew = () => {
    setEditing(null);
    form.setFieldsValue(INITIAL_FORM);
    setFormOpen(true);
  };
  const openEdit = (category: PromptCategory) => {
    setEditing(category);
    form.setFieldsValue({ name: category.name, color: category.color });
    setFormOpen(true);
  };

  const confirmForm = async () => {
    let values: CategoryFormValues;
    try {
      values = await form.validateFields();
    } catch {
      return;
    }
    const fields = { name: values.name, color: values.color };
    const done = <Icon name="i-lucide:circle-check" size={16} color="#52c41a" style={{ marginInlineEnd: 8 }} />;
    if (editing) {
      promptsStore.actions.editCategory(editing.id, fields);
      void message.success({ content: t('workspace.prompts.categories.update_success'), icon: done });
    } else {
      promptsStore.actions.addCategory(fields);
      void message.success({ content: t('workspace.prompts.categories.add_success'), icon: done });
    }
    setFormOpen(false);
    form.setFieldsValue(INITIAL_FORM);
  };

  const askDelete = (category: PromptCategory) =>
    modal.confirm({
      title: t('workspace.prompts.categories.confirm_delete_title'),
      content: t('workspace.prompts.categories.confirm_delete_content'),
      icon: <Icon name="i-lucide:triangle-alert" size={22} color="#ff4d4f" style={{ marginInlineEnd: 12 }} />,
      okText: t('workspace.prompts.categories.confirm_delete_ok'),
      okButtonProps: { danger: true },
      cancelText: t('workspace.prompts.categories.confirm_delete_cancel'),
      onOk: () => {
        promptsStore.actions.deleteCategory(category.id);
        void message.success({
          content: t('workspace.prompts.categories.delete_success'),
          icon: <Icon name="i-lucide:circle-check" size={16} color="#52c41a" style={{ marginInlineEnd: 8 }} />,
        });
      },
    });

  const columns = [
    {
      title: t('workspace.prompts.categories.table_name'),
      key: 'name',
      render: (_: unknown, c: PromptCategory) => (
        <div
          className="category-tag"
          dir="auto"
          style={{
            ...categoryTagColors(c.color),
            borderRadius: 6,
            padding: '6px 16px',
            height: 36,
            boxSizing: 'border-box',
            minWidth: 120,
            maxWidth: '100%',
            display: 'inline-flex',
            alignItems: 'center',
            fontWeight: 500,
          }}
        >
          {c.name}
        </div>
      ),
    },
    {
      title: t('workspace.prompts.categories.table_actions'),
      key: 'actions',
      width: 120,
      render: (_: unknown, c: PromptCategory) => {
        const used = c.promptCount > 0;
        return (
          <span className="inline-flex" style={{ gap: 4 }}>
            <Tooltip title={t('workspace.prompts.categories.edit')}>
              <Button
                type="text"
                className="category-action-button category-edit-button"
                aria-label={t('workspace.prompts.categories.edit')}
                icon={<Icon name="i-lucide:pencil" size={16} />}
                onClick={() => openEdit(c as PromptCategory)}
              />
            </Tooltip>
            <Tooltip title={used ? t('workspace.prompts.categories.delete_disabled_tooltip') : t('workspace.prompts.categories.delete')}>
              <Button
                type="text"
                danger
                disabled={used}
                className="category-action-button category-delete-button"
                aria-label={t('workspace.prompts.categories.delete')}
                icon={<Icon name="i-lucide:trash-2" size={16} />}
                onClick={() => askDelete(c as PromptCategory)}
              />
            </Tooltip>
          </span>
        );
      },
    },
  ];

  return (
    <>
      <Modal
        open={isOpen}
        onCancel={onClose}
        width={700}
        className="category-manager"
        title={
          <span className="inline-flex items-center" style={{ gap: 8 }}>
            <Icon name="i-lucide:tags" size={20} color={BLUE} />
            {t('workspace.prompts.categories.manage_categories')}
          </span>
        }
        footer={
          <Button className="category-manager-close" onClick={onClose}>
            {t('workspace.prompts.categories.close')}
          </Button>
        }
      >
        <div className="flex justify-end" style={{ marginBottom: 16 }}>
          <Button type="primary" className="new-category-button" icon={<Icon name="i-lucide:plus" size={16} />} onClick={openNew}>
            {t('workspace.prompts.categories.new_category')}
          </Button>
        </div>
        <Table<PromptCategory>
          size="middle"
          rowKey="id"
          pagination={false}
          dataSource={categories as PromptCategory[]}
          columns={columns}
          locale={{
            emptyText: (
              <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description={t('workspace.prompts.categories.no_categories')}>
                <Button type="primary" className="create-first-category" icon={<Icon name="i-lucide:plus" size={16} />} onClick={openNew}>
                  {t('workspace.prompts.categories.create_first_category')}
                </Button>
              </Empty>
            ),
          }}
        />
      </Modal>
      <Modal
        open={formOpen}
        width={350}
        className="category-form-dialog"
        // Mounted with the page, so it must be lifted above the manager opened after it.
        forceRender
        zIndex={1010}
        onCancel={() => setFormOpen(false)}
        onOk={() => void confirmForm()}
        okButtonProps={{
          disabled: !name || name.trim() === '',
          icon: <Icon name={editing ? 'i-lucide:save' : 'i-lucide:plus'} size={16} />,
        }}
        title={
          <span className="inline-flex items-center" style={{ gap: 8 }}>
            <Icon name={editing ? 'i-lucide:pen' : 'i-lucide:tag-plus'} size={18} color={BLUE} />
            {editing ? t('workspace.prompts.categories.edit_category_title') : t('workspace.prompts.categories.new_category_title')}
          </span>
        }
      >
        <Form form={form} layout="vertical" initialValues={INITIAL_FORM}>
          <Form.Item
            name="name"
            label={t('workspace.prompts.categories.form_name')}
            rules={[{ required: true, message: t('workspace.prompts.categories.form_name_required') }]}
          >
            <TextInput
              ref={nameInput}
              className="category-name-input"
              prefix={<Icon name="i-lucide:tag" size={16} color="rgba(0,0,0,0.25)" />}
              placeholder={t('workspace.prompts.categories.form_name_placeholder')}
            />
          </Form.Item>
          <Form.Item
            name="color"
            label={t('workspace.prompts.categories.form_color')}
            rules={[{ required: true, message: t('workspace.prompts.categories.form_color_required') }]}
          >
            <CategoryColorSelect />
          </Form.Item>
        </Form>
      </Modal>
    </>
  );
}
