// What every page hosting the prompt dialogs sets up while it is shown:
// the store's toasts in the page's theme, and the narrow tooltip bubbles.
import { useEffect } from 'react';
import { App } from 'antd';
import { setStoreToaster } from './promptsStore';

export function usePromptPageLook(): void {
  const { message } = App.useApp();
  useEffect(() => {
    setStoreToaster(message);
    document.body.classList.add('prompt-pages');
    return () => {
      setStoreToaster(null);
      document.body.classList.remove('prompt-pages');
    };
  }, [message]);
}
