// The studio's dashboard: a greeting by the hour, the feature cards and the
// quick tools that lead to the other pages, and the footer.
import { useEffect, useState, type CSSProperties, type KeyboardEvent } from 'react';
import { Button, Card, Typography } from 'antd';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { Icon } from '../shell/components/Icon';
import { globalStore } from '../shell/stores/stores';
import { useDirection } from '../shell/theme/direction';
import './home.css';
import {
  FEATURE_CARDS,
  QUICK_TOOLS,
  cardColours,
  greetingKey,
  msUntilGreetingChange,
  runAction,
  type ActionKey,
  type GreetingKey,
} from './home';

const cardStyle = (isDark: boolean): CSSProperties => ({
  marginBottom: 24,
  borderRadius: 16,
  border: 'none',
  boxShadow: '0 2px 8px rgba(0,0,0,0.08)',
  background: isDark ? '#1f1f1f' : '#ffffff',
});

function CardTitle({ icon, text, rtl }: { icon: string; text: string; rtl: boolean }) {
  return (
    <h4 style={{ fontSize: 18, margin: 0, textAlign: rtl ? 'right' : 'left', display: 'flex', alignItems: 'center' }}>
      <Icon name={icon} style={{ marginInlineEnd: 8 }} />
      {text}
    </h4>
  );
}

/**
 * The greeting for the hour, read again every minute (and at the turn of the
 * hour) while the page is shown, so a clock or time-zone change or a suspend
 * shows within a minute. A hidden studio stays mounted: it keeps no timer,
 * and reads the hour again when it is shown.
 */
function useGreeting(): GreetingKey {
  const [key, setKey] = useState(() => greetingKey(new Date()));
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const update = () => {
      clearTimeout(timer);
      timer = undefined;
      if (document.visibilityState === 'hidden') return;
      const now = new Date();
      setKey(greetingKey(now));
      timer = setTimeout(update, Math.min(GREETING_RECHECK_MS, msUntilGreetingChange(now)));
    };
    update();
    document.addEventListener('visibilitychange', update);
    return () => {
      clearTimeout(timer);
      document.removeEventListener('visibilitychange', update);
    };
  }, []);
  return key;
}

const GREETING_RECHECK_MS = 60_000;

export function Home() {
  const { t } = useTranslation();
  const { direction } = useDirection();
  const { env, appearance } = useSnapshot(globalStore);
  const isDark = appearance.isDark;
  const rtl = direction === 'rtl';
  const greeting = useGreeting();

  const onCardKey = (key: ActionKey) => (e: KeyboardEvent) => {
    if (e.key !== 'Enter' && e.key !== ' ') return;
    // The button's own click would follow the key as well.
    e.preventDefault();
    runAction(key);
  };

  return (
    <div
      className="home-container content-wrapper"
      data-page="home"
      dir={direction}
      style={{ minHeight: 'calc(100vh - 20px)', padding: 20, background: isDark ? '#141414' : '#f5f5f5', direction }}
    >
      <div className="content-container">
        <Card style={cardStyle(isDark)}>
          <div className="welcome-section" dir={direction}>
            <div className="user-greeting">{t(greeting)}</div>
            <h2 className="home-welcome" dir={direction}>
              {t('home.welcome', { appName: env.appName ?? '' })}
            </h2>
            <p className="home-description" dir={direction}>
              {t('home.description')}
            </p>
          </div>
        </Card>

        <Card style={cardStyle(isDark)} title={<CardTitle icon="i-lucide:layout-grid" text={t('home.features.title')} rtl={rtl} />}>
          <div className="home-features-grid">
            {FEATURE_CARDS.map((card) => {
              const colours = cardColours(card.key, isDark);
              const id = `features-card-${card.key}`;
              return (
                <button
                  key={card.key}
                  type="button"
                  id={id}
                  data-tour={id}
                  className="home-feature-card"
                  onClick={() => runAction(card.key)}
                  onKeyDown={onCardKey(card.key)}
                >
                  <div className="icon-wrapper" style={{ background: colours.background }}>
                    <Icon name={card.icon} size={28} color={colours.icon} />
                  </div>
                  <h3 className="feature-title">{t(card.titleKey)}</h3>
                  <p className="feature-desc">{t(card.descriptionKey)}</p>
                </button>
              );
            })}
          </div>
        </Card>

        <Card style={cardStyle(isDark)} title={<CardTitle icon="i-lucide:bolt" text={t('home.quick_tools.title')} rtl={rtl} />}>
          <div className="home-quick-tools" dir={direction}>
            {QUICK_TOOLS.map((tool) => (
              <Button
                key={tool.key}
                data-tool={tool.key}
                icon={<Icon name={tool.icon} size={16} />}
                onClick={() => runAction(tool.key)}
                style={{ height: 40, borderRadius: 8, fontSize: 14, marginBottom: 8 }}
              >
                {t(tool.textKey)}
              </Button>
            ))}
          </div>
        </Card>

        <div className="home-footer" dir={direction}>
          <Typography.Text type="secondary" style={{ fontSize: 13 }}>
            {t('home.footer.made_with')}
            <Icon name="i-lucide:heart" color="#ff4d4f" style={{ margin: '0 4px', verticalAlign: 'middle' }} />
            {t('home.footer.by')}
            {' Tervox AI (מבית Palvero Labs)'}
          </Typography.Text>
        </div>
      </div>
    </div>
  );
}
