// The about page: logo, name and version, the mission, thanks, and links to
// the maker's pages.
import type { CSSProperties } from 'react';
import { Avatar, Button, Card, Flex, Typography } from 'antd';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { linkedinCompanyUrl, thanksAvatarUrl, websiteUrl } from '../shell/common/constants';
import { useDirection } from '../shell/theme/direction';
import { Icon } from '../shell/components/Icon';
import { globalStore } from '../shell/stores/stores';
import { PageHeader, SettingsItem, SettingsList } from '../shell/components/blocks';

interface ThanksEntry {
  name: string;
  iconUrl?: string;
  icon?: string;
  link: string;
}

// Addresses are build settings; the fallbacks are the projects' public pages.
// The picture is the program's setting: the pages' content policy allows its origin alone.
export const THANKS: readonly ThanksEntry[] = [
  {
    name: 'Morvane',
    iconUrl: thanksAvatarUrl,
    link: import.meta.env.VITE_THANKS_CLIPBOARD_URL || 'https://github.com/morvane/morvane',
  },
  { name: 'WebKitGTK', icon: 'i-logos:webkit', link: 'https://webkitgtk.org' },
];

const MISSION = [
  { icon: 'i-lucide:users', color: '#1677ff', name: 'democratize' },
  { icon: 'i-lucide:lightbulb', color: '#52c41a', name: 'innovate' },
  { icon: 'i-lucide:smile', color: '#fa8c16', name: 'enjoy' },
] as const;

function ThanksList() {
  const { t } = useTranslation();
  return (
    <SettingsList header={t('preference.about.thank.title')}>
      {THANKS.map((entry) => (
        <SettingsItem
          key={entry.name}
          title={entry.name}
          avatar={entry.iconUrl !== undefined ? <Avatar src={entry.iconUrl || undefined} size={30}>{entry.name[0]}</Avatar> : <Icon name={entry.icon!} size={30} />}
          description={<a href={entry.link} dir="ltr">{entry.link}</a>}
        />
      ))}
    </SettingsList>
  );
}

export function AboutPage() {
  const { t } = useTranslation();
  const { direction } = useDirection();
  const { appName, appVersion } = useSnapshot(globalStore).env;
  const { isDark } = useSnapshot(globalStore).appearance;
  const card: CSSProperties = {
    border: 'none',
    borderRadius: 12,
    boxShadow: '0 2px 8px rgba(0, 0, 0, 0.05)',
    background: isDark ? 'rgba(255, 255, 255, 0.05)' : '#ffffff',
  };
  return (
    <div className="about-page h-full overflow-auto p-16" dir={direction} style={{ boxSizing: 'border-box' }}>
      <Flex
        vertical
        gap="middle"
        className="mx-auto p-20"
        style={{ maxWidth: '50%', minWidth: 420, borderRadius: 12, boxShadow: '0 4px 16px rgba(0, 0, 0, 0.06)' }}
      >
        <PageHeader title={t('about.title')} description="" breadcrumbItems={[{ label: t('about.title') }]} />
        <Card className="about-app-card" style={{ ...card, marginBottom: 6 }}>
          <Flex align="center" gap="middle" style={{ width: '100%' }}>
            <Avatar src="/logo.png" size={64} shape="square" />
            <div>
              <Typography.Title level={4} style={{ margin: 0 }}>
                {appName}
              </Typography.Title>
              <Typography.Text type="secondary" className="about-version">
                {/* The prefix touches the number: "v0.1.0". */}
                {t('about.app_info.version')}
                <bdi>{appVersion}</bdi>
              </Typography.Text>
            </div>
          </Flex>
        </Card>
        <Card style={{ ...card, marginBottom: 6 }}>
          <Flex vertical gap="small">
            <Typography.Title level={5} style={{ margin: 0 }}>
              {t('about.our_mission.title')}
            </Typography.Title>
            <ul style={{ listStyle: 'none', paddingInlineStart: 20, paddingInlineEnd: 0, margin: '4px 0 16px' }}>
              {MISSION.map((m, i) => (
                <li key={m.name} className="flex items-center" style={{ marginBottom: i < 2 ? 12 : 0 }}>
                  <Icon name={m.icon} size={18} color={m.color} style={{ marginInlineEnd: 10 }} />
                  <span>
                    {t(`about.our_mission.${m.name}`)}
                    {' - '}
                    {t(`about.our_mission.${m.name}_desc`)}
                  </span>
                </li>
              ))}
            </ul>
          </Flex>
        </Card>
        <ThanksList />
        <Card style={card}>
          <Flex wrap gap="small">
            <Button icon={<Icon name="i-carbon:globe" />} href={websiteUrl} target="_blank" rel="noopener noreferrer">
              {t('about.social_links.website')}
            </Button>
            <Button
              icon={<Icon name="i-logos:linkedin-icon" />}
              href={linkedinCompanyUrl}
              target="_blank"
              rel="noopener noreferrer"
            >
              {t('about.social_links.linkedin_company')}
            </Button>
          </Flex>
        </Card>
      </Flex>
    </div>
  );
}
