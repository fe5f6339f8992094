// Plain JSON trees: the one test for an object and the one deep merge, used by
// the texts and the settings files. It lives with the texts, the lowest layer
// that merges trees, so they import nothing from the shell.

export type Tree = Record<string, unknown>;

export const isObject = (v: unknown): v is Tree => v !== null && typeof v === 'object' && !Array.isArray(v);

function copyList(list: unknown[]): unknown[] {
  return list.map((item) => (Array.isArray(item) ? copyList(item) : isObject(item) ? deepMerge({}, item) : item));
}

/**
 * Deep merge with overwrite: objects merge key by key, lists and anything
 * else replace whole (copied, never shared); an undefined value changes nothing,
 * and a function of the target stays.
 */
export function deepMerge(target: Tree, source: Tree): Tree {
  for (const key of Object.keys(source)) {
    if (key === '__proto__' || key === 'constructor') continue;
    const incoming = source[key];
    const current = target[key];
    // A store's own functions are never data to merge over.
    if (typeof current === 'function') continue;
    if (Array.isArray(current)) {
      // A list is replaced whole, never merged element by element.
      target[key] = Array.isArray(incoming) ? copyList(incoming) : isObject(incoming) ? deepMerge({}, incoming) : incoming;
    } else if (isObject(incoming)) {
      if (!isObject(current)) target[key] = {};
      deepMerge(target[key] as Tree, incoming);
    } else if (Array.isArray(incoming)) {
      target[key] = copyList(incoming);
    } else if (incoming !== undefined) {
      target[key] = incoming;
    }
  }
  return target;
}
