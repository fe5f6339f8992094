// What component tests under jsdom need before they render: React's act()
// switch, and the browser interfaces the UI kit and the pages call that jsdom lacks.
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as never;
window.matchMedia ??= ((q: string) => ({
  matches: false,
  media: q,
  addEventListener() {},
  removeEventListener() {},
  addListener() {},
  removeListener() {},
})) as never;
Element.prototype.scrollIntoView ??= function scrollIntoView() {};
// jsdom's files cannot be read as a stream; the pages read a chosen file so.
Blob.prototype.stream ??= function stream(this: Blob) {
  const blob = this;
  return new ReadableStream<Uint8Array<ArrayBuffer>>({
    start: (controller) =>
      new Promise<void>((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => {
          controller.enqueue(new Uint8Array(reader.result as ArrayBuffer));
          controller.close();
          resolve();
        };
        reader.onerror = () => reject(reader.error);
        reader.readAsArrayBuffer(blob);
      }),
  });
};
