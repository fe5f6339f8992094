// The building blocks of the studio's pages: page header with breadcrumbs,
// settings groups and rows, and the select that fits its widest option.
import { Fragment, useMemo, type CSSProperties, type HTMLAttributes, type ReactNode } from 'react';
import { Flex, List, Select, Switch, Typography, type ListProps, type SelectProps, type SwitchProps } from 'antd';
import { useTranslation } from 'react-i18next';
import { useSnapshot } from 'valtio';
import { globalStore } from '../stores/stores';
import { onDragRegionMouseDown } from './dragRegion';
import { useDirection } from '../theme/direction';
import { bodyFont, canvasContext, measureSelectWidth, type SelectOption } from './selectWidth';

export interface BreadcrumbItem {
  key?: string;
  label: ReactNode;
}

// The header card is white, and in the dark theme the kit's raised grey: a white
// card in a dark window glares. 0.65 reads at 7:1 on either; the kit's 0.45 only at 3.4:1.
const HEADER_LOOK = {
  light: { card: '#ffffff', border: 'rgba(5, 5, 5, 0.06)', secondary: 'rgba(0, 0, 0, 0.65)', text: 'rgba(0, 0, 0, 0.88)' },
  dark: { card: '#1f1f1f', border: 'rgba(253, 253, 253, 0.12)', secondary: 'rgba(255, 255, 255, 0.65)', text: 'rgba(255, 255, 255, 0.88)' },
};
const useHeaderLook = () => HEADER_LOOK[useSnapshot(globalStore).appearance.isDark ? 'dark' : 'light'];

export function Breadcrumbs({ items }: { items?: BreadcrumbItem[] }) {
  const { t } = useTranslation();
  const { direction } = useDirection();
  const look = useHeaderLook();
  if (!items || items.length === 0) return null;
  const rtl = direction === 'rtl';
  const separator = (
    <span aria-hidden="true" className="mx-8">
      /
    </span>
  );
  const entries: Array<{ key: string; label: ReactNode; last: boolean }> = [
    { key: 'breadcrumb-dashboard', label: t('navigation.dashboard'), last: false },
    ...items.map((item, i) => ({ key: item.key ?? `breadcrumb-${i}`, label: item.label, last: i === items.length - 1 })),
  ];
  return (
    <nav aria-label={t('navigation.breadcrumbs')} style={{ textAlign: rtl ? 'right' : undefined }}>
      <ol itemScope itemType="https://schema.org/BreadcrumbList" className="m-0 p-0" style={{ listStyle: 'none', display: 'inline-flex', flexWrap: 'wrap', color: look.secondary }}>
        {entries.map((e, i) => (
          <li key={e.key} itemProp="itemListElement" itemScope itemType="https://schema.org/ListItem" className="inline-flex items-center">
            {e.last ? (
              <span itemProp="name" style={{ color: look.text }}>{e.label}</span>
            ) : (
              <span itemProp="item">
                <span itemProp="name">{e.label}</span>
              </span>
            )}
            <meta itemProp="position" content={String(i + 1)} />
            {!e.last && separator}
          </li>
        ))}
      </ol>
    </nav>
  );
}

export interface PageHeaderProps extends Omit<HTMLAttributes<HTMLDivElement>, 'title'> {
  title: ReactNode;
  description?: ReactNode;
  breadcrumbItems?: BreadcrumbItem[];
  [attribute: string]: unknown;
}

export function PageHeader({ title, description, breadcrumbItems, ...rest }: PageHeaderProps) {
  const { direction } = useDirection();
  const look = useHeaderLook();
  return (
    <Flex
      {...(rest as object)}
      vertical
      align="center"
      className="page-header"
      style={{
        marginBottom: 32,
        width: '100%',
        padding: '16px 24px',
        boxSizing: 'border-box',
        background: look.card,
        borderRadius: 12,
        borderBottom: `2px solid ${look.border}`,
      }}
    >
      {breadcrumbItems && (
        <div className="breadcrumb-area" style={{ width: '100%', marginBottom: '1.5rem' }}>
          <Breadcrumbs items={breadcrumbItems} />
        </div>
      )}
      <Typography.Title
        level={2}
        dir={direction}
        style={{
          textAlign: 'center',
          margin: 0,
          backgroundImage: 'linear-gradient(120deg, var(--primary, #58427c), #8338ec)',
          WebkitBackgroundClip: 'text',
          backgroundClip: 'text',
          color: 'transparent',
        }}
      >
        {title}
      </Typography.Title>
      <Typography.Paragraph
        dir={direction}
        style={{ textAlign: 'center', fontSize: 16, color: look.secondary, maxWidth: 700, margin: '8px 0 0' }}
      >
        {description}
      </Typography.Paragraph>
    </Flex>
  );
}

export interface SettingsListProps extends ListProps<unknown> {
  header?: ReactNode;
  children?: ReactNode;
}

export function SettingsList({ header, children, ...rest }: SettingsListProps) {
  return (
    <Flex vertical gap="small" className="prolist-root">
      {header !== undefined && (
        <div className="prolist-title" data-drag-region onMouseDown={onDragRegionMouseDown} style={{ fontWeight: 600, paddingInline: 16 }}>
          <span>{header}</span>
        </div>
      )}
      <List bordered {...rest}>
        {children}
      </List>
    </Flex>
  );
}

export interface SettingsItemProps {
  title?: ReactNode;
  description?: ReactNode;
  avatar?: ReactNode;
  children?: ReactNode;
}

const asActions = (children: ReactNode): ReactNode[] =>
  (Array.isArray(children) ? children : [children]).flat().filter((c) => c !== null && c !== undefined && c !== false);

export function SettingsItem({ title, description, avatar, children }: SettingsItemProps) {
  return (
    <List.Item className="settings-item" actions={asActions(children).map((c, i) => <Fragment key={i}>{c}</Fragment>)}>
      <List.Item.Meta
        avatar={avatar}
        title={title}
        description={description ? <span className="settings-item-description">{description}</span> : undefined}
      />
    </List.Item>
  );
}

export interface SettingsSwitchProps extends Omit<SwitchProps, 'value' | 'onChange' | 'title'> {
  title?: ReactNode;
  description?: ReactNode;
  value?: boolean;
  onChange?: (value: boolean) => void;
  children?: ReactNode;
}

export function SettingsSwitch({ title, description, value, onChange, children, ...rest }: SettingsSwitchProps) {
  return (
    <SettingsItem title={title} description={description}>
      <Switch {...rest} checked={!!value} onChange={(checked) => onChange?.(checked)} />
      {children}
    </SettingsItem>
  );
}

export interface AutoWidthSelectProps extends Omit<SelectProps, 'options'> {
  options?: SelectOption[];
}

export function AutoWidthSelect({ options, style, ...rest }: AutoWidthSelectProps) {
  // Measured once per options list object.
  const width = useMemo(() => measureSelectWidth(options, canvasContext, bodyFont), [options]);
  const merged: CSSProperties = { ...style, width };
  return <Select {...rest} options={options as SelectProps['options']} style={merged} />;
}

export interface SettingsSelectProps extends Omit<AutoWidthSelectProps, 'title'> {
  title?: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
}

export function SettingsSelect({ title, description, children, ...rest }: SettingsSelectProps) {
  return (
    <SettingsItem title={title} description={description}>
      <AutoWidthSelect {...rest} />
      {children}
    </SettingsItem>
  );
}
