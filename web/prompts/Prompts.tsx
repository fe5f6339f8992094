// The studio's prompts page: My Prompts, the gallery or the tools, as the
// view names them.
import { MyPrompts } from './MyPrompts';
import { PromptGallery } from './PromptGallery';
import { PromptTools } from './PromptTools';

export function Prompts({ initialTab = 'my-prompts' }: { initialTab?: string }) {
  const page = initialTab === 'gallery' ? <PromptGallery /> : initialTab === 'tools' ? <PromptTools /> : <MyPrompts />;
  return (
    <div className="content-wrapper" data-page="prompts" data-initial-tab={initialTab}>
      <div className="content-container">{page}</div>
    </div>
  );
}
