/**
 * Runs the tasks handed to it one after another, in the order given. A task
 * handed to an idle queue starts at once, in the caller's turn: a native call
 * it makes is sent before anything the caller does next (a render) can
 * delay it.
 */
export function serialQueue() {
  let tail: Promise<unknown> = Promise.resolve();
  let pending = 0;
  return <T>(task: () => Promise<T>): Promise<T> => {
    let run: Promise<T>;
    if (pending === 0) {
      try {
        run = Promise.resolve(task());
      } catch (error) {
        run = Promise.reject(error);
      }
    } else {
      run = tail.then(task, task);
    }
    pending += 1;
    tail = run.catch(() => {}).finally(() => {
      pending -= 1;
    });
    return run;
  };
}
