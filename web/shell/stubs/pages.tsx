// Stand-ins for the studio and agent pages until they are built.
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { subscribe } from 'valtio';
import { emit } from '../../platform/core';
import { APP_EVENTS } from '../common/constants';
import { logger } from '../common/logger';
import { saveStore } from '../stores/storeFile';
import { clipboardStore, globalStore } from '../stores/stores';
import { promptsStore } from './prompts';

/** Tells every window of a settings change and writes the settings file. */
export function handleStoreChanged(): void {
  logger.debug('PreferenceLayout: Store changed, emitting update event');
  void emit(APP_EVENTS.STORE_CHANGED, { globalStore, clipboardStore, promptsStore });
  void saveStore();
}

export function PreferenceLayout() {
  const { t } = useTranslation();
  useEffect(() => {
    // Changes of several stores in one turn make one run.
    let pending = false;
    const schedule = () => {
      if (pending) return;
      pending = true;
      setTimeout(() => {
        pending = false;
        handleStoreChanged();
      }, 0);
    };
    const stops = [globalStore, clipboardStore, promptsStore].map((s) => subscribe(s, schedule));
    return () => stops.forEach((stop) => stop());
  }, []);
  return (
    <div data-route="preference" className="p-20">
      <h1 className="text-18">{t('preference.title')}</h1>
    </div>
  );
}

export function Agent() {
  const { t } = useTranslation();
  return (
    <div data-route="agent" className="p-20">
      {t('agent.title')}
    </div>
  );
}
