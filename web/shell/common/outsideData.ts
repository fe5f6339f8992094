// The one check for data that comes from outside the program (the settings
// file, the sign-in record, the gallery): each member is held against a
// sample of the right shape, and what is of another kind is left out, so a
// component never meets it. The caller's defaults then stand for it.

export type Kind = 'string' | 'number' | 'boolean' | 'object' | 'list' | 'null';

export const kindOf = (v: unknown): Kind | 'other' => {
  if (v === null) return 'null';
  if (Array.isArray(v)) return 'list';
  const t = typeof v;
  return t === 'string' || t === 'number' || t === 'boolean' || t === 'object' ? t : 'other';
};

/** A left-out member: where it was and a short description of it. */
export interface Dropped {
  path: string;
  value: string;
}

export interface Rules {
  /** Kinds allowed at a path, where the sample's own kind is not the only one ("a.b": ["string", "null"]). */
  kinds?: Readonly<Record<string, readonly Kind[]>>;
  /** Members that an object at a path must hold ("a.list[]": ["title"]); one without them is left out whole. */
  required?: Readonly<Record<string, readonly string[]>>;
  /** The top object takes only the members its sample declares; any other is left out and named. */
  closed?: boolean;
}

const DESCRIPTION_LIMIT = 120;

/** A short text for the log: enough to find the value in the file, never the whole of a huge one. */
export function describe(value: unknown): string {
  let text: string;
  try {
    text = JSON.stringify(value) ?? String(value);
  } catch {
    text = String(value);
  }
  return text.length > DESCRIPTION_LIMIT ? `${text.slice(0, DESCRIPTION_LIMIT)}…` : text;
}

const isTree = (v: unknown): v is Record<string, unknown> => kindOf(v) === 'object';
const join = (path: string, key: string) => (path ? `${path}.${key}` : key);

function allowed(sample: unknown, path: string, rules: Rules): readonly string[] | undefined {
  return rules.kinds?.[path] ?? (sample === undefined ? undefined : [kindOf(sample)]);
}

/** An object's members checked against `sample`; undefined when the object itself must go. */
function checkObject(
  value: Record<string, unknown>,
  sample: Record<string, unknown>,
  path: string,
  dropped: Dropped[],
  rules: Rules,
  closed = false,
): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(value)) {
    if (key === '__proto__' || key === 'constructor') continue;
    const at = join(path, key);
    const member = value[key];
    const declared = Object.prototype.hasOwnProperty.call(sample, key);
    if (closed && !declared) {
      dropped.push({ path: at, value: describe(member) });
      continue;
    }
    const expected = declared ? sample[key] : undefined;
    const kinds = allowed(expected, at, rules);
    // Deeper down, a member no sample describes is kept as it stands.
    if (kinds === undefined) {
      out[key] = member;
      continue;
    }
    const kind = kindOf(member);
    if (!kinds.includes(kind)) {
      dropped.push({ path: at, value: describe(member) });
      continue;
    }
    if (kind === 'object' && isTree(expected)) out[key] = checkObject(member as Record<string, unknown>, expected, at, dropped, rules);
    else if (kind === 'list' && Array.isArray(expected)) out[key] = checkList(member as unknown[], expected[0], at, dropped, rules);
    else out[key] = member;
  }
  return out;
}

/** A list's elements of the kind of `sample`; an element that fails in any member is left out whole. */
export function checkList(list: unknown[], sample: unknown, path: string, dropped: Dropped[], rules: Rules = {}): unknown[] {
  if (sample === undefined) return list;
  const required = rules.required?.[`${path}[]`] ?? [];
  const out: unknown[] = [];
  list.forEach((element, i) => {
    const at = `${path}[${i}]`;
    if (kindOf(element) !== kindOf(sample)) {
      dropped.push({ path: at, value: describe(element) });
      return;
    }
    if (!isTree(element) || !isTree(sample)) {
      out.push(element);
      return;
    }
    const inner: Dropped[] = [];
    const checked = checkObject(element, sample, `${path}[]`, inner, rules);
    if (inner.length > 0 || required.some((key) => !(key in checked))) {
      dropped.push({ path: at, value: describe(element) });
      return;
    }
    out.push(checked);
  });
  return out;
}

/**
 * A copy of `value` holding only what fits `sample`: members of another kind
 * are left out and named in `dropped`. Undefined when `value` itself is not
 * of the sample's kind.
 */
export function checkAgainst<T>(value: unknown, sample: T, path: string, dropped: Dropped[], rules: Rules = {}): Partial<T> | undefined {
  if (value === undefined) return undefined;
  if (isTree(sample)) {
    if (!isTree(value)) {
      dropped.push({ path, value: describe(value) });
      return undefined;
    }
    return checkObject(value, sample, path, dropped, rules, rules.closed) as Partial<T>;
  }
  const kinds = allowed(sample, path, rules) ?? [];
  if (!kinds.includes(kindOf(value))) {
    dropped.push({ path, value: describe(value) });
    return undefined;
  }
  return (Array.isArray(value) && Array.isArray(sample) ? checkList(value, sample[0], path, dropped, rules) : value) as Partial<T>;
}

/** The log line's data: the paths and values left out. */
export const droppedSummary = (dropped: Dropped[]): string => dropped.map((d) => `${d.path} = ${d.value}`).join('; ');
