// Stand-ins for the workspace pages until their own issues replace them:
// each shows which page and tab the view selected, nothing more.
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { globalStore } from '../shell/stores/stores';

function StandIn({ name, tab }: { name: string; tab?: string }) {
  return (
    <div className="p-20" data-page={name} data-initial-tab={tab}>
      <span style={{ color: 'var(--ant-color-text-secondary)' }}>{name}</span>
    </div>
  );
}

export function Home() {
  const { t } = useTranslation();
  const { appName } = useSnapshot(globalStore).env;
  return (
    <div className="flex flex-col items-center justify-center gap-12 p-20" data-page="home" style={{ minHeight: '60%' }}>
      <img src="/logo.png" alt="Tervox AI Studio" width={96} height={96} />
      <div style={{ fontSize: 22, fontWeight: 600, color: 'var(--ant-color-text)' }}>{appName}</div>
      <div style={{ fontSize: 16, color: 'var(--ant-color-text-secondary)' }}>{t('preference.slogan')}</div>
    </div>
  );
}

export const Memory = () => <StandIn name="memory" />;
export const Support = () => <StandIn name="support" />;

/** Arms the welcome tour; the dashboard's issue brings the tour itself. */
export async function startWelcomeTour(): Promise<void> {}

/** Arm the prompt pages' tours; the dashboard's issue brings the tours themselves. */
export async function startMyPromptsTour(): Promise<void> {}
export async function startGalleryPromptsTour(): Promise<void> {}
export async function startPromptToolsTour(): Promise<void> {}
