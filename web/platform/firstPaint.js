// Resolves once the page has rendered into its root and painted a frame
// after it, or after three seconds whatever the page did. The shell embeds
// this file at build time and awaits it in the first window it shows before
// the hidden windows load.
new Promise((done) => {
  const painted = () => requestAnimationFrame(() => setTimeout(done, 0));
  const check = (left) =>
    document.getElementById('root')?.firstElementChild || left <= 0 ? painted() : setTimeout(() => check(left - 1), 20);
  check(150);
})
