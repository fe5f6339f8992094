// @vitest-environment jsdom
import '../shell/testing/dom';
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { App as KitApp, Form } from 'antd';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../platform/core', async (orig) => ({ ...(await orig<object>()), ...(await import('../shell/testing/serviceFakes')).core }));
vi.mock('../platform/settings', async () => (await import('../shell/testing/serviceFakes')).settings);
vi.mock('../platform/clipboard', () => ({ writeText: vi.fn(async () => {}) }));
vi.mock('../platform/shell', () => ({ open: vi.fn(async () => {}) }));

import { resetFakes } from '../shell/testing/serviceFakes';
import { storeModule } from '../shell/stores/storeFile';
import { changeLanguage, initTranslations } from '../shell/language/i18n';
import { hasOpenPopup } from '../shell/common/popups';
import { CategoryManager } from './CategoryManager';
import { MyPrompts } from './MyPrompts';
import { PromptModal } from './PromptModal';
import { promptsStore, resetPromptsStore } from './promptsStore';

// The kit's dialogs are slow to render in a simulated page when the whole suite runs at once.
vi.setConfig({ testTimeout: 30_000 });

let root: Root | null = null;
const $ = (sel: string) => document.body.querySelector<HTMLElement>(sel);
const $$ = (sel: string) => [...document.body.querySelectorAll<HTMLElement>(sel)];
const settle = () => act(async () => new Promise((r) => setTimeout(r, 20)));
const click = async (el: HTMLElement | null) => {
  expect(el).not.toBeNull();
  await act(async () => el!.click());
  await settle();
};

async function mount(node: React.ReactNode) {
  const host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  await act(async () => root!.render(<KitApp>{node}</KitApp>));
  await settle();
}

beforeAll(() => initTranslations());

beforeEach(async () => {
  resetFakes();
  resetPromptsStore();
  vi.spyOn(storeModule, 'saveStore').mockResolvedValue();
  for (const level of ['log', 'debug', 'info', 'warn'] as const) vi.spyOn(console, level).mockImplementation(() => {});
  await changeLanguage('en-US');
});

afterEach(async () => {
  await act(async () => root?.unmount());
  root = null;
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

describe('My Prompts in English', () => {
  it('shows no raw translation key on the page, its card or its editor', async () => {
    await mount(<MyPrompts />);
    await click($('.new-prompt-button'));
    const texts = [document.body.textContent ?? '', ...$$('[title],[aria-label],[placeholder]').flatMap((e) => [e.title, e.ariaLabel ?? '', e.getAttribute('placeholder') ?? ''])];
    expect(texts.join(' ')).not.toMatch(/\b(card\.item|workspace\.|promptModal\.|clipboard\.copy)/);
    expect($('.use-prompt-button')?.textContent).toBe('Use Prompt');
  });

  it('inserts the example titles 1 to 5 and then 1 again, across a reopening of the editor', async () => {
    await mount(<MyPrompts />);
    const titles: string[] = [];
    for (let press = 0; press < 6; press += 1) {
      if (press === 3) {
        await click($('.prompt-cancel-button'));
        await click($('.new-prompt-button'));
      }
      if (press === 0) await click($('.new-prompt-button'));
      await click($('.insert-example-button'));
      titles.push(($('.prompt-modal input') as HTMLInputElement).value);
    }
    expect(titles).toEqual([
      'Multi-Criteria Legal Document Evaluation',
      'Contract Clause Analysis',
      'Legal Research Assistant',
      'Document Summarization',
      'Legal Argument Builder',
      'Multi-Criteria Legal Document Evaluation',
    ]);
  });
});

describe('the My Prompts filter panel', () => {
  const escape = () => act(async () => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true })));
  it('closes on Escape, and is counted as an open pop-up while open', async () => {
    // The page's tour would take the key.
    localStorage.setItem('tour_my_prompts_completed', 'true');
    await mount(<MyPrompts />);
    await click($('.prompts-filter-button'));
    expect(hasOpenPopup()).toBe(true);
    await escape();
    await settle();
    expect($('.prompts-filter-panel')).toBeNull();
    expect(hasOpenPopup()).toBe(false);
  });
});

describe('deleting from the editor', () => {
  it('closes the editor first, then removes the prompt, then tells the host', async () => {
    const order: string[] = [];
    const remove = vi.spyOn(promptsStore.actions, 'deletePrompt').mockImplementation(() => void order.push('delete'));
    function Host() {
      const [form] = Form.useForm();
      return (
        <PromptModal
          open
          form={form}
          editingPrompt={promptsStore.prompts[0]}
          categories={[]}
          onOk={() => {}}
          onCancel={() => order.push('close')}
          onManageCategories={() => {}}
          onDeletePrompt={(id) => order.push(`told ${id}`)}
        />
      );
    }
    await mount(<Host />);
    await click($('.prompt-delete-button'));
    await click($$('.ant-modal-confirm .ant-btn-dangerous').at(-1)!);
    expect(order).toEqual(['close', 'delete', 'told 1']);
    expect(remove).toHaveBeenCalledWith('1');
  });
});

describe('the category manager', () => {
  it('disables deleting only the categories that hold prompts, each tag in its own colour', async () => {
    promptsStore.categories.push({ id: 'empty', name: 'Empty', color: '#ef4444', promptCount: 0 });
    await mount(<CategoryManager isOpen onClose={() => {}} />);
    const deletes = $$('.category-delete-button') as HTMLButtonElement[];
    expect(deletes.map((b) => b.disabled)).toEqual([true, false]);
    expect($$('.category-tag').map((t) => t.style.color)).toEqual(['rgb(24, 144, 255)', 'rgb(239, 68, 68)']);
  });

  it('offers to create the first category when there is none, and adds it in blue', async () => {
    promptsStore.categories.splice(0);
    await mount(<CategoryManager isOpen onClose={() => {}} />);
    expect($('.category-manager')?.textContent).toContain('No categories yet');
    await click($('.create-first-category'));
    const name = $('.category-name-input input') ?? ($('.category-name-input') as HTMLInputElement);
    await act(async () => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(name, '  Leases ');
      name.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await settle();
    await click($$('.category-form-dialog .ant-btn-primary').at(-1)!);
    expect(promptsStore.categories).toMatchObject([{ name: '  Leases ', color: '#3b82f6', promptCount: 0 }]);
  });

  it('keeps a colour outside the table when a category is edited without choosing one, and offers the nine colours in order', async () => {
    await mount(<CategoryManager isOpen onClose={() => {}} />);
    await click($('.category-edit-button'));
    // The built-in category's colour has a swatch but no name.
    expect($('.category-color-select')?.textContent).toBe('');
    expect($('.category-color-select .color-swatch')?.style.background).toBe('rgb(24, 144, 255)');
    await click($('.category-color-select'));
    expect($$('.category-color-menu li').map((li) => li.textContent)).toEqual([
      'Red', 'Green', 'Blue', 'Amber', 'Purple', 'Indigo', 'Rose', 'Teal', 'Cyan',
    ]);
    await click($$('.category-form-dialog .ant-btn-primary').at(-1)!);
    expect(promptsStore.categories).toEqual([{ id: '1', name: 'Legal Research', color: '#1890ff', promptCount: 1 }]);
  });
});

describe('the category manager opened from the editor', () => {
  const type = async (el: HTMLElement | null, text: string) => {
    expect(el).not.toBeNull();
    const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    await act(async () => {
      Object.getOwnPropertyDescriptor(proto, 'value')!.set!.call(el, text);
      el!.dispatchEvent(new Event('input', { bubbles: true }));
    });
    await settle();
  };
  const openCategoryList = async () => {
    await act(async () => {
      $('.prompt-category-select .ant-select-selector, .prompt-category-select')!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    });
    await settle();
  };
  const editorValues = () => ({
    title: ($('.prompt-modal input') as HTMLInputElement | null)?.value,
    content: ($('.prompt-modal textarea') as HTMLTextAreaElement | null)?.value,
    category: $('.prompt-category-select')?.textContent,
  });

  it.each([
    ['keeps', false, 'Legal Research'],
    ['drops a category deleted meanwhile from', true, 'Select a category'],
  ])('%s what was typed when the manager closes', async (_, deleteIt, category) => {
    promptsStore.categories.push({ id: 'spare', name: 'Spare', color: '#ef4444', promptCount: 0 });
    await mount(<MyPrompts />);
    await click($('.new-prompt-button'));
    await type($('.prompt-modal input'), 'Half-written title');
    await type($('.prompt-modal textarea'), 'Half-written text');
    await openCategoryList();
    await click($$('.ant-select-item-option').find((o) => o.textContent === (deleteIt ? 'Spare' : 'Legal Research'))!);
    await openCategoryList();
    await click($('.manage-categories-link'));
    expect($('.category-manager-close')).not.toBeNull();
    if (deleteIt) {
      await click($$('.category-delete-button').at(-1)!);
      await click($$('.ant-modal-confirm .ant-btn-dangerous').at(-1)!);
    }
    await click($('.category-manager-close'));
    expect(editorValues()).toEqual({ title: 'Half-written title', content: 'Half-written text', category });
    // Cancelled now, the editor opens empty again.
    await click($('.prompt-cancel-button'));
    await click($('.new-prompt-button'));
    expect(editorValues()).toMatchObject({ title: '', content: '' });
    // Three dialogs and a select one after another: slow in a simulated page under load.
  }, 90_000);

  it('does not open the editor when the manager was opened from the page', async () => {
    await mount(<MyPrompts />);
    await click($('.manage-categories-button'));
    await click($('.category-manager-close'));
    expect($$('.prompt-modal input')).toEqual([]);
  });
});
