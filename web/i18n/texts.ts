// The shape of translation resources and the rules for combining them.

/** A resource tree: dotted keys lead through nested objects to texts. */
export interface Texts {
  readonly [key: string]: string | Texts;
}

type Tree = Record<string, unknown>;

const isTree = (v: unknown): v is Tree => v !== null && typeof v === 'object' && !Array.isArray(v);

function deepCopy<T>(v: T): T {
  if (Array.isArray(v)) return v.map(deepCopy) as T;
  if (isTree(v)) return deepMerge({}, v) as T;
  return v;
}

/** Deep merge with overwrite: objects merge, anything else replaces. */
export function deepMerge(target: Tree, incoming: Tree): Tree {
  for (const key of Object.keys(incoming)) {
    if (key === '__proto__' || key === 'constructor') continue;
    const value = incoming[key];
    if (!(key in target)) target[key] = deepCopy(value);
    else if (isTree(target[key]) && isTree(value)) deepMerge(target[key] as Tree, value);
    else target[key] = deepCopy(value);
  }
  return target;
}

/**
 * Keys that two areas define differently: the same key with two texts, or a
 * text in one area where another has a subtree. Merging would silently keep
 * whichever area comes last, so each such key is a fault.
 */
export function findConflicts(areas: Readonly<Record<string, Texts>>): string[] {
  const owners = new Map<string, { area: string; value: string | null }>();
  const conflicts: string[] = [];
  const visit = (area: string, tree: Texts, prefix: string) => {
    for (const [key, value] of Object.entries(tree)) {
      const path = prefix ? `${prefix}.${key}` : key;
      const own = typeof value === 'string' ? value : null;
      const seen = owners.get(path);
      if (!seen) owners.set(path, { area, value: own });
      else if (seen.value !== own && (seen.value !== null || own !== null)) {
        conflicts.push(`${path} (${seen.area}, ${area})`);
      }
      if (typeof value !== 'string') visit(area, value, path);
    }
  };
  for (const [area, tree] of Object.entries(areas)) visit(area, tree, '');
  return conflicts;
}
