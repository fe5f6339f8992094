// The dialog in which a prompt of the user's own is created, edited or
// deleted. It stores the prompt itself and then tells its host.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { App, Button, Divider, Form, Modal, Select, Tooltip, type FormInstance } from 'antd';
import { useTranslation } from 'react-i18next';
import { Icon } from '../shell/components/Icon';
import { CONTENT_MAX, canSubmit, draftAfterManager, exampleKey, nextExample, titleTooLong } from './promptForm';
import { promptsStore, type Prompt, type PromptCategory } from './promptsStore';
import './prompts.css';
import { TextArea, TextInput } from '../shell/components/TextBox';

export interface PromptFormValues {
  title?: string;
  content?: string;
  categoryId?: string | null;
}

export interface PromptModalProps {
  open: boolean;
  onCancel: () => void;
  onOk: () => void;
  editingPrompt?: Prompt | null;
  form: FormInstance<PromptFormValues>;
  categories?: readonly PromptCategory[];
  onManageCategories: () => void;
  onDeletePrompt?: (id: string) => void;
  /** What the user had typed before the editor closed for the category manager: filled in on open instead. */
  draft?: PromptFormValues | null;
}

const BLUE = '#1677ff';
const dot = (color: string) => (
  <span style={{ display: 'inline-block', width: 8, height: 8, borderRadius: '50%', background: color, marginInlineEnd: 8 }} />
);

function Help({ first, heading, items }: { first: string; heading: string; items: string[] }) {
  return (
    <Tooltip
      classNames={{ root: 'prompt-tooltips' }}
      title={
        <div>
          <div>{first}</div>
          <div style={{ fontWeight: 600, marginTop: 6 }}>{heading}:</div>
          <ul className="prompt-tip-list">
            {items.map((item) => (
              <li key={item}>{item}</li>
            ))}
          </ul>
        </div>
      }
    >
      <Icon name="i-lucide:help-circle" size={14} color="#8c8c8c" style={{ marginInlineStart: 6, cursor: 'help' }} />
    </Tooltip>
  );
}

function Label({ icon, text, required, help }: { icon: string; text: string; required?: boolean; help: ReactNode }) {
  return (
    <span className="inline-flex items-center" style={{ fontWeight: 500 }}>
      <Icon name={icon} size={18} color={BLUE} style={{ marginInlineEnd: 6 }} />
      {text}
      {required && <span style={{ color: '#ff4d4f', marginInlineStart: 4 }}>*</span>}
      {help}
    </span>
  );
}

export function PromptModal({
  open,
  onCancel,
  onOk,
  editingPrompt,
  form,
  categories = [],
  onManageCategories,
  onDeletePrompt,
  draft,
}: PromptModalProps) {
  const { t } = useTranslation();
  const { modal } = App.useApp();
  const example = useRef(1);
  const [, redraw] = useState(0);
  const editing = !!editingPrompt;
  const latest = useRef({ draft, categories });
  latest.current = { draft, categories };

  useEffect(() => {
    if (!open) return;
    const typed = latest.current.draft;
    if (typed) {
      form.setFieldsValue(draftAfterManager(typed, latest.current.categories));
    } else if (editingPrompt) {
      form.setFieldsValue({ title: editingPrompt.title, content: editingPrompt.content, categoryId: editingPrompt.categoryId ?? '' });
    } else {
      form.resetFields();
    }
    redraw((n) => n + 1);
  }, [open, editingPrompt, form]);

  const insertExample = () => {
    form.setFieldsValue({ title: t(exampleKey(example.current)) });
    example.current = nextExample(example.current);
    void form.validateFields(['title']).catch(() => {});
    redraw((n) => n + 1);
  };

  const submit = async () => {
    let values: PromptFormValues;
    try {
      values = await form.validateFields();
    } catch (e) {
      console.error('Validate Failed:', e);
      return;
    }
    const fields = { title: values.title ?? '', content: values.content ?? '', categoryId: values.categoryId || '' };
    if (editingPrompt) {
      promptsStore.actions.editPrompt(editingPrompt.id, { ...fields, isFavorite: editingPrompt.isFavorite, updatedAt: Date.now() });
    } else {
      promptsStore.actions.addPrompt(fields);
    }
    onOk();
  };

  const askDelete = () => {
    if (!editingPrompt) return;
    const id = editingPrompt.id;
    modal.confirm({
      title: t('promptModal.confirm.delete_title'),
      content: t('promptModal.confirm.delete_content'),
      okText: t('promptModal.confirm.delete_ok'),
      okButtonProps: { danger: true },
      cancelText: t('promptModal.confirm.cancel'),
      onOk: () => {
        onCancel();
        promptsStore.actions.deletePrompt(id);
        onDeletePrompt?.(id);
      },
    });
  };

  const values = { title: Form.useWatch('title', form), content: Form.useWatch('content', form) };
  const hasErrors = open && form.getFieldsError().some((f) => f.errors.length > 0);
  const enabled = canSubmit(values, !!hasErrors);

  return (
    <Modal
      open={open}
      onCancel={onCancel}
      className="prompt-modal"
      width="90%"
      style={{ minWidth: 480, maxWidth: 900 }}
      centered
      maskClosable={false}
      destroyOnHidden
      // The buttons stay below the body, which scrolls on its own.
      footer={
        <>
          <Divider style={{ margin: '0 0 16px' }} />
          <div className="flex items-center justify-between">
            <div className="flex items-center" style={{ gap: 8 }}>
              {editing && (
                <Button type="text" danger className="prompt-delete-button" icon={<Icon name="i-lucide:trash-2" size={16} />} onClick={askDelete}>
                  {t('promptModal.buttons.delete')}
                </Button>
              )}
              <Button className="prompt-cancel-button" onClick={onCancel}>
                {t('promptModal.buttons.cancel')}
              </Button>
            </div>
            <Button
              type="primary"
              size="large"
              className="prompt-submit-button"
              disabled={!enabled}
              icon={<Icon name={editing ? 'i-lucide:save' : 'i-lucide:plus'} size={16} />}
              onClick={() => void submit()}
              style={{ minWidth: 140, height: 44, borderRadius: 8, fontWeight: 500, boxShadow: '0 2px 0 rgba(0, 0, 0, 0.045)' }}
            >
              {editing ? t('promptModal.buttons.save') : t('promptModal.buttons.create')}
            </Button>
          </div>
        </>
      }
      title={
        <>
          <div style={{ fontSize: 18, fontWeight: 600 }}>
            {editing ? t('promptModal.title.edit_prompt') : t('promptModal.title.new_prompt')}
          </div>
          <Divider style={{ margin: '12px 0 0' }} />
        </>
      }
    >
      <Form
        form={form}
        layout="vertical"
        className="prompt-form"
        onValuesChange={() => redraw((n) => n + 1)}
        onFieldsChange={() => redraw((n) => n + 1)}
      >
        <div className="form-section">
          <Form.Item
            name="title"
            label={
              <Label
                icon="i-lucide:type"
                text={t('promptModal.form.title')}
                required
                help={
                  <Help
                    first={t('promptModal.form.title_help')}
                    heading={t('promptModal.tips.title')}
                    items={[t('promptModal.form.title_tip1'), t('promptModal.form.title_tip2')]}
                  />
                }
              />
            }
            required={false}
            rules={[
              { required: true, message: t('promptModal.form.title_required') },
              {
                validator: (_, v: string | undefined) =>
                  titleTooLong(v) ? Promise.reject(new Error(t('promptModal.form.title_max_length'))) : Promise.resolve(),
              },
            ]}
          >
            <TextInput
              autoFocus
              placeholder={t('promptModal.form.title_placeholder')}
              prefix={<Icon name="i-lucide:heading" size={16} color="rgba(0, 0, 0, 0.25)" />}
              style={{ borderRadius: 8, padding: '10px 12px' }}
              suffix={
                <Button
                  type="text"
                  size="small"
                  className="insert-example-button"
                  icon={<Icon name="i-lucide:lightbulb" size={16} />}
                  onClick={insertExample}
                >
                  {t('promptModal.buttons.insert_example')}
                </Button>
              }
            />
          </Form.Item>
        </div>
        <div className="form-section">
          <Form.Item
            name="content"
            label={
              <Label
                icon="i-lucide:file-text"
                text={t('promptModal.form.content')}
                required
                help={
                  <Help
                    first={t('promptModal.form.content_help')}
                    heading={t('promptModal.tips.title')}
                    items={['variables', 'instructions', 'examples', 'context', 'formatting'].map((k) => t(`promptModal.tips.${k}`))}
                  />
                }
              />
            }
            required={false}
            rules={[{ required: true, message: t('promptModal.form.content_required') }]}
          >
            <TextArea
              className="prompt-content-input"
              maxLength={CONTENT_MAX}
              placeholder={t('promptModal.form.content_placeholder')}
              style={{
                fontSize: 14,
                fontFamily: 'inherit',
                lineHeight: 1.6,
                padding: '14px 16px',
                borderRadius: 8,
                resize: 'vertical',
                maxHeight: 500,
              }}
            />
          </Form.Item>
        </div>
        <div className="form-section">
          <Form.Item
            name="categoryId"
            label={
              <Label
                icon="i-lucide:tag"
                text={t('promptModal.category.category')}
                help={
                  <Help
                    first={t('promptModal.form.category_help')}
                    heading={t('promptModal.category.tips')}
                    items={[t('promptModal.form.category_create_tip'), t('promptModal.form.category_organization_tip')]}
                  />
                }
              />
            }
          >
            <Select
              className="prompt-category-select"
              allowClear
              placeholder={t('promptModal.form.category_placeholder')}
              suffixIcon={<Icon name="i-lucide:chevron-down" size={16} />}
              style={{ width: '100%' }}
              listHeight={320}
              listItemHeight={36}
              styles={{ popup: { root: { maxHeight: 400 } } }}
              options={[
                { value: '', label: <span className="inline-flex items-center">{dot('#e9d6ff')}{t('promptModal.category.no_category')}</span> },
                ...categories.map((c) => ({
                  value: c.id,
                  label: (
                    <span className="inline-flex items-center" dir="auto">
                      {dot(c.color)}
                      {c.name}
                    </span>
                  ),
                })),
              ]}
              popupRender={(menu) => (
                <>
                  {menu}
                  <Divider style={{ margin: '8px 0' }} />
                  <Button
                    type="text"
                    block
                    className="manage-categories-link"
                    icon={<Icon name="i-lucide:folder-plus" size={16} />}
                    onClick={onManageCategories}
                  >
                    {t('promptModal.category.manage_categories')}
                  </Button>
                </>
              )}
            />
          </Form.Item>
        </div>
      </Form>
    </Modal>
  );
}
