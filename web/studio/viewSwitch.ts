// Switches the studio's view state so that a page whose code is not loaded
// yet is shown only once it is: until then the old page stays, and later
// switches wait their turn, so they apply in the order they were asked for.
// A switch to a page that is ready applies at once, within the caller's event.

export interface ViewSwitch<S> {
  /** Applies `update` to the current state, now or once the target page is ready. */
  change(update: (prev: S) => S): void;
  /** The state as last applied. */
  current(): S;
}

export function createViewSwitch<S>(options: {
  initial: S;
  /** Hands the new state to the view. */
  apply: (next: S) => void;
  /** Whether the page of a state can be drawn now. */
  isReady: (state: S) => boolean;
  /** Loads the page of a state; never rejects. */
  prepare: (state: S) => Promise<void>;
}): ViewSwitch<S> {
  let state = options.initial;
  let waiting = 0;
  let queue: Promise<void> = Promise.resolve();
  const commit = (next: S) => {
    if (next === state) return;
    state = next;
    options.apply(next);
  };
  return {
    current: () => state,
    change(update) {
      if (waiting === 0) {
        const next = update(state);
        if (options.isReady(next)) return commit(next);
      }
      waiting++;
      queue = queue.then(async () => {
        try {
          await options.prepare(update(state));
          commit(update(state));
        } finally {
          waiting--;
        }
      });
    },
  };
}
