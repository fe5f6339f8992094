// The shape of translation resources and the rules for combining them.

/** A resource tree: dotted keys lead through nested objects to texts. */
export interface Texts {
  readonly [key: string]: string | Texts;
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
