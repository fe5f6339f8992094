// The UI kit's component styles, made once when building. Left to itself the
// kit builds each component's styles in the page at its first render, some
// 50 ms of a window's first paint. A sheet holds the kit's map of what it
// covers, so in the page the kit takes these and skips making them; anything
// not in it is still made at its first use.
// The styles do not depend on the theme: the kit's colours are variables it
// still sets in the page, for the light and the dark look alike.
import { createElement as h, type ReactNode } from 'react';
import { renderToString } from 'react-dom/server';
import { createCache, extractStyle, StyleProvider } from '@ant-design/cssinjs';
import { App, Button, Card, ConfigProvider, Divider, Dropdown, Form, Input, message, Modal, Tooltip, Typography } from 'antd';
import { kitTheme } from './theme.ts';

type Panel = (props: Record<string, unknown>) => ReactNode;
const panel = (component: unknown) => (component as { _InternalPanelDoNotUseOrYouWillBeFired: Panel })._InternalPanelDoNotUseOrYouWillBeFired;

/**
 * Per window, the kit components its first screens show: a sheet costs its
 * page memory by its size, so each window gets what it shows at start and
 * the rest is made where it is first used, as before.
 */
const WINDOWS = {
  // The panel: the list, the search field and the card editor's form.
  panel: () => [
    h(Form, null, h(Form.Item, { label: 'a', name: 'a' }, h(Input, null))),
    h(Button, null, 'a'),
    h(Modal, { open: false }),
  ],
  // The studio: its frame, the sign-in screen, the home view and the notices.
  studio: () => [
    h(Button, null, 'a'),
    h(Tooltip, { title: 'a' }, h('span', null, 'a')),
    h(Input, null),
    h(Divider, null),
    h(Card, null, 'a'),
    h(Typography.Text, null, 'a'),
    h(Dropdown, { menu: { items: [{ key: 'a', label: 'a' }] } }, h('span', null, 'a')),
    h(panel(message), { content: 'a' }),
  ],
  // The agent: its answer, its tools and their hints.
  agent: () => [h(Typography.Text, null, 'a'), h(Tooltip, { title: 'a' }, h('span', null, 'a')), h(Button, null, 'a')],
} satisfies Record<string, () => ReactNode[]>;

export type KitWindow = keyof typeof WINDOWS;

/** Each window's sheet: its component styles and the kit's map of them, without the kit's variables. */
export function kitStyleSheets(): Record<KitWindow, string> {
  const sheets = {} as Record<KitWindow, string>;
  for (const [name, components] of Object.entries(WINDOWS) as Array<[KitWindow, () => ReactNode[]]>) {
    const cache = createCache();
    renderToString(
      h(StyleProvider, { cache }, h(ConfigProvider, { theme: kitTheme(false) }, h(App, null, ...components()))),
    );
    sheets[name] = extractStyle(cache, { plain: true, types: ['style'] });
  }
  return sheets;
}
