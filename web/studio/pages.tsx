// The component behind each page of the studio's view table.
import { Fragment, type ReactElement } from 'react';
import { isSectionVisible } from '../shell/stores/stores';
import { AboutPage } from './About';
import { ClipboardSettings } from './ClipboardSettings';
import { GeneralSettings } from './GeneralSettings';
import { Workspace } from '../agent/Workspace';
import { DocumentGenerator } from '../documents/DocumentGenerator';
import { Home } from '../dashboard/Home';
import { Memory } from '../dashboard/Memory';
import { Support } from '../dashboard/Support';
import { Prompts } from '../prompts/Prompts';
import type { ResolvedView, StudioPage } from './views';

type Render = (v: ResolvedView) => ReactElement;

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
  return <Fragment key={v.key ?? `page-${v.page}`}>{element}</Fragment>;
}
