// Stand-ins for the workspace pages until their own issues replace them:
// each shows which page and tab the view selected, nothing more.

function StandIn({ name, tab }: { name: string; tab?: string }) {
  return (
    <div className="p-20" data-page={name} data-initial-tab={tab}>
      <span style={{ color: 'var(--ant-color-text-secondary)' }}>{name}</span>
    </div>
  );
}

export { Home } from '../dashboard/Home';

export const Prompts = ({ initialTab }: { initialTab?: string }) => <StandIn name="prompts" tab={initialTab} />;
export { Memory } from '../dashboard/Memory';
export { Support } from '../dashboard/Support';

export { startWelcomeTour, startMyPromptsTour, startGalleryPromptsTour, startPromptToolsTour } from '../dashboard/tours';
