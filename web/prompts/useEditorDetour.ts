// The way from the prompt editor to the category manager and back: the
// editor closes for the manager, and comes back with what the user had
// typed once the manager is closed.
import { useState } from 'react';
import type { FormInstance } from 'antd';
import type { PromptFormValues } from './PromptModal';

export function useEditorDetour(form: FormInstance<PromptFormValues>, setEditorOpen: (open: boolean) => void) {
  const [managerOpen, setManagerOpen] = useState(false);
  // Set while the editor waits behind the manager, and until it is closed again.
  const [draft, setDraft] = useState<PromptFormValues | null>(null);
  return {
    managerOpen,
    draft,
    /** The manager on its own, from the page. */
    openManager: () => setManagerOpen(true),
    /** The manager from the editor's category list. */
    manageFromEditor: () => {
      const { title, content, categoryId } = form.getFieldsValue();
      setDraft({ title, content, categoryId });
      setEditorOpen(false);
      setManagerOpen(true);
    },
    closeManager: () => {
      setManagerOpen(false);
      if (draft) setEditorOpen(true);
    },
    /** The editor closed by the user: nothing is to come back. */
    editorDone: () => setDraft(null),
  };
}
