import 'virtual:uno.css';
import { createRoot } from 'react-dom/client';
import { HashRouter, Route, Routes } from 'react-router-dom';
import { currentWindowLabel } from '../platform/core';

// Interim entry while the file, path, app, log and shell clients are written.
function Placeholder({ name }: { name: string }) {
  return (
    <div data-window={currentWindowLabel()} data-route={name} className="p-20">
      {name}
    </div>
  );
}

createRoot(document.getElementById('root')!).render(
  <HashRouter>
    <Routes>
      <Route path="/" element={<Placeholder name="main" />} />
      <Route path="/preference" element={<Placeholder name="preference" />} />
      <Route path="/agent" element={<Placeholder name="agent" />} />
    </Routes>
  </HashRouter>,
);
