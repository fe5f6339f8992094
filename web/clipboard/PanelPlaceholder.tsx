// Stands in for the clipboard panel until it is built.
export function Panel() {
  return <div data-route="main" className="p-20" />;
}
