// The component behind each page of the studio's view table. The studio
// opens on its home page; every other page's code (and its share of the
// component library, the Markdown renderer, the document forms) is loaded the
// first time that page is shown, so an idle studio does not hold it.
import { Fragment, Suspense, lazy, type ComponentType, type ReactElement } from 'react';
import { isSectionVisible } from '../shell/stores/stores';
import { Home } from '../dashboard/Home';
import type { ResolvedView, StudioPage } from './views';

type Render = (v: ResolvedView) => ReactElement;

function onDemand<P extends object>(load: () => Promise<ComponentType<P>>) {
  return lazy(async () => ({ default: await load() }));
}

const AboutPage = onDemand(async () => (await import('./About')).AboutPage);
const ClipboardSettings = onDemand(async () => (await import('./ClipboardSettings')).ClipboardSettings);
const GeneralSettings = onDemand(async () => (await import('./GeneralSettings')).GeneralSettings);
const Workspace = onDemand(async () => (await import('../agent/Workspace')).Workspace);
const DocumentGenerator = onDemand(async () => (await import('../documents/DocumentGenerator')).DocumentGenerator);
const Memory = onDemand(async () => (await import('../dashboard/Memory')).Memory);
const Support = onDemand(async () => (await import('../dashboard/Support')).Support);
const Prompts = onDemand(async () => (await import('../prompts/Prompts')).Prompts);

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

export function renderView(v: ResolvedView): ReactElement {
  const element = PAGES[v.page](v);
  // Group pages are keyed by the full view so that every view change creates them afresh.
  return (
    <Fragment key={v.key ?? `page-${v.page}`}>
      <Suspense fallback={null}>{element}</Suspense>
    </Fragment>
  );
}
