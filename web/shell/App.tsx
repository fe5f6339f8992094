import { HashRouter, Route, Routes } from 'react-router-dom';
import { currentWindowLabel } from '../platform/core';

function Placeholder({ name }: { name: string }) {
  return (
    <div data-window={currentWindowLabel()} data-route={name} className="p-20">
      {name}
    </div>
  );
}

export function App() {
  return (
    <HashRouter>
      <Routes>
        <Route path="/" element={<Placeholder name="main" />} />
        <Route path="/preference" element={<Placeholder name="preference" />} />
        <Route path="/agent" element={<Placeholder name="agent" />} />
      </Routes>
    </HashRouter>
  );
}
