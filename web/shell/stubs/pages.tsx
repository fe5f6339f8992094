// Stand-in for the agent page until it is built.
import { useTranslation } from 'react-i18next';

export function Agent() {
  const { t } = useTranslation();
  return (
    <div data-route="agent" className="p-20">
      {t('agent.title')}
    </div>
  );
}
