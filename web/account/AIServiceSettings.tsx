// The favourite public AI chat service, in which prompt cards open a prompt.
import { Select } from 'antd';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { globalStore } from '../shell/stores/stores';

export const AI_SERVICES = ['chatgpt', 'claude', 'gemini'] as const;

export function AIServiceSettings() {
  const { t } = useTranslation();
  const { favoriteAIService } = useSnapshot(globalStore).app;
  const label = (key: string) => t(`preference.settings.ai_service_settings.label.${key}`);
  return (
    <div className="ai-service-settings flex items-center justify-between gap-16 rounded-8 p-16">
      <div className="flex flex-col gap-4">
        <span className="text-14">{label('favorite_ai_service')}</span>
        <span className="text-12 opacity-60">{label('favorite_ai_service_hint')}</span>
      </div>
      <Select
        value={favoriteAIService}
        style={{ minWidth: 140 }}
        options={AI_SERVICES.map((value) => ({ value, label: label(value) }))}
        onChange={(value: (typeof AI_SERVICES)[number]) => {
          globalStore.app.favoriteAIService = value as (typeof AI_SERVICES)[number];
        }}
      />
    </div>
  );
}
