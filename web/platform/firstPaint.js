// Resolves once the page has rendered into its root, then gone `quietMs`
// without a change of its document, and painted a frame after that; or after
// three seconds whatever the page did. The shell embeds this file at build
// time and awaits it in the first window it shows before the hidden windows
// load.
((quietMs) =>
  new Promise((done) => {
    const end = Date.now() + 3000;
    const painted = () => requestAnimationFrame(() => setTimeout(done, 0));
    const settle = () => {
      let last = Date.now();
      const watch = new MutationObserver(() => (last = Date.now()));
      watch.observe(document.documentElement, { childList: true, subtree: true, attributes: true, characterData: true });
      const wait = () => {
        const now = Date.now();
        if (now - last < quietMs && now < end) return setTimeout(wait, Math.min(quietMs - (now - last), end - now));
        watch.disconnect();
        painted();
      };
      wait();
    };
    const check = () => {
      if (!document.getElementById('root')?.firstElementChild && Date.now() < end) return setTimeout(check, 20);
      if (quietMs > 0) settle();
      else painted();
    };
    check();
  }))
