// The component behind each page of the studio's view table. The studio
// opens on its home page; every other page's code (and its share of the
// component library, the Markdown renderer, the document forms) is loaded the
// first time that page is shown, so an idle studio does not hold it.
import { Fragment, createElement, useEffect, useState, type ComponentType, type ReactElement } from 'react';
import { isSectionVisible } from '../shell/stores/stores';
import { Home, loadMemory, loadSupport } from '../dashboard';
import { loadPrompts } from '../prompts';
import { loadWorkspace } from '../agent';
import { loadDocumentGenerator } from '../documents';
import type { ResolvedView, StudioPage } from './views';

type Render = (v: ResolvedView) => ReactElement;

const loaders: Partial<Record<StudioPage, () => Promise<unknown>>> = {};
const loaded = new Set<StudioPage>();

// The studio switches to such a page only once its code is here (see
// viewSwitch.ts), so the page draws in the same commit as the view change.
function onDemand<P extends object>(page: StudioPage, load: () => Promise<ComponentType<P>>): ComponentType<P> {
  let component: ComponentType<P> | null = null;
  let loading: Promise<void> | null = null;
  const get = () =>
    (loading ??= load().then(
      (c) => {
        component = c;
        loaded.add(page);
      },
      (e: unknown) => {
        loading = null; // the next showing tries again
        throw e;
      },
    ));
  loaders[page] = get;
  return function OnDemandPage(props: P) {
    const [, redraw] = useState(0);
    useEffect(() => {
      if (!component) get().then(() => redraw((n) => n + 1), () => {});
    }, []);
    return component ? createElement(component, props) : null;
  };
}

const GeneralSettings = onDemand('general', async () => (await import('./GeneralSettings')).GeneralSettings);
const ClipboardSettings = onDemand('clipboard', async () => (await import('./ClipboardSettings')).ClipboardSettings);
const Support = onDemand('support', loadSupport);
const AboutPage = onDemand('about', async () => (await import('./About')).AboutPage);
const Prompts = onDemand('prompts', loadPrompts);
const Workspace = onDemand('workspace', loadWorkspace);
const DocumentGenerator = onDemand('documents', loadDocumentGenerator);
const Memory = onDemand('memory', loadMemory);

export const PAGES: Record<StudioPage, Render> = {
  home: () => <Home />,
  general: () => <GeneralSettings />,
  clipboard: () => (isSectionVisible('clipboard') ? <ClipboardSettings /> : <div />),
  support: () => <Support />,
  about: () => <AboutPage />,
  prompts: (v) => <Prompts initialTab={v.initialTab} />,
  workspace: (v) => <Workspace initialTab={v.initialTab} />,
  documents: (v) => <DocumentGenerator initialTab={v.initialTab} />,
  documentsComingSoon: (v) => <div>{`Coming soon: Documents ${v.subKey ?? ''}`}</div>,
  memory: () => <Memory />,
};

/** Whether a page can be drawn at once: its code is part of the studio's start or already loaded. */
export const isPageReady = (page: StudioPage): boolean => !loaders[page] || loaded.has(page);

/** Loads a page's code; a failed load is left to the page's own showing. */
export async function preparePage(page: StudioPage): Promise<void> {
  await loaders[page]?.().catch(() => {});
}

/** Identity of the page in the content area: the full view for group pages, the page for the others. */
export const pageKey = (v: ResolvedView): string => v.key ?? `page-${v.page}`;

export function renderView(v: ResolvedView): ReactElement {
  const element = PAGES[v.page](v);
  // Group pages are keyed by the full view so that every view change creates them afresh.
  return <Fragment key={pageKey(v)}>{element}</Fragment>;
}
