// The settings file ".store.json": the shell's stores and each registered
// feature store as one JSON object.
import { copyFile, exists, mkdir, readTextFile, writeTextFile } from '../../platform/fs';
import { getName, getVersion } from '../../platform/app';
import { appDataDir } from '../../platform/path';
import { currentWindowLabel, osType } from '../../platform/core';
import { WINDOW_LABELS } from '../common/constants';
import { logger } from '../common/logger';
import { detectLanguage } from '../language/i18n';
import { getStoreFilePath, setFolderForThisRun } from '../common/paths';
import { proxy } from 'valtio';
import { betaStore, defaultBetaStore, defaultGlobalStore, globalStore } from './stores';
import { serialQueue } from './serialQueue';
import { checkAgainst, describe, droppedSummary, type Dropped, type Rules } from '../common/outsideData';
import { deepMerge, isObject } from '../../i18n/tree';

type Tree = Record<string, unknown>;

/** Deep merge of a plain tree into a store; keys the source lacks keep their values. */
export function mergeStore(target: object, source: unknown): void {
  if (!isObject(source)) return;
  deepMerge(target as Tree, source);
}

// A feature's store, kept in the file under its name; each registers when it
// loads, with its defaults, which a member read from the file must match in
// kind.
interface FeatureStore {
  store: object;
  defaults: () => object;
  retired: Tree;
}
const featureStores = new Map<string, FeatureStore>();
const shellStores: Record<string, object> = { globalStore, betaStore };
// The members in the order the file holds them.
let fileOrder = Object.keys(shellStores);

export interface StoreOptions {
  /** The member this store is written before; without it, after all the others. */
  before?: string;
  /** Members that files of earlier versions hold: checked like the rest, never merged into the store. */
  retired?: Tree;
}

export function registerStore(name: string, store: object, defaults: () => object, options: StoreOptions = {}): void {
  featureStores.set(name, { store, defaults, retired: options.retired ?? {} });
  fileOrder = fileOrder.filter((n) => n !== name);
  const at = options.before === undefined ? -1 : fileOrder.indexOf(options.before);
  fileOrder.splice(at < 0 ? fileOrder.length : at, 0, name);
}

/** The registered feature stores with their defaults; for tests, which put them back. */
export function registeredStores(): ReadonlyArray<{ store: object; defaults: () => object }> {
  return [...featureStores.values()];
}

/** A tree without the members `retired` names. */
function withoutRetired(tree: Tree, retired: Tree): Tree {
  return Object.fromEntries(Object.entries(tree).filter(([key]) => !Object.prototype.hasOwnProperty.call(retired, key)));
}

// Members of the file read by this window that no store of this version
// takes (a newer version wrote them): written back as they were, so running
// an older version for a while loses no setting.
let carried: { stores: Record<string, Tree>; others: Tree } = { stores: {}, others: {} };

/** The file's text: the trees in their order, indented by two spaces. */
export function serializeStores(): string {
  const storeOf = (name: string) => featureStores.get(name)?.store ?? shellStores[name];
  const treeOf = (name: string) => (carried.stores[name] ? { ...storeOf(name), ...carried.stores[name] } : storeOf(name));
  return JSON.stringify({ ...Object.fromEntries(fileOrder.map((name) => [name, treeOf(name)])), ...carried.others }, null, 2);
}

// Saves of this window run one after another: each writes the stores as they
// were when it was asked for, so the file never goes back to an older state.
const saves = serialQueue();

export function saveStore(): Promise<void> {
  const text = serializeStores();
  return saves(async () => {
    await writeTextFile(await getStoreFilePath(), text);
  });
}

export class DamagedSettingsFile extends Error {
  constructor(readonly path: string, readonly keptAt: string | null, cause: unknown) {
    super(`The settings file ${path} could not be read (${cause instanceof Error ? cause.message : String(cause)}); started with the defaults${keptAt ? `, the damaged file is kept as ${keptAt}` : ''}`);
    this.name = 'DamagedSettingsFile';
  }
}

async function readStoreFile(path: string): Promise<Tree> {
  const text = await readTextFile(path);
  const parsed: unknown = JSON.parse(text);
  if (!isObject(parsed)) throw new Error('the file holds no JSON object');
  return parsed;
}

/**
 * A store's members that hold its operations: they are no data, so the file
 * holds each as an empty object, and nothing of the file is merged there.
 */
function operationKeys(store: object): string[] {
  return Object.entries(store)
    .filter(([, v]) => isObject(v) && Object.keys(v).length > 0 && Object.values(v).every((f) => typeof f === 'function'))
    .map(([key]) => key);
}

/** What each member of the file must look like: the stores' defaults, and the keys that start absent. */
function fileSample(): Record<string, Tree> {
  const global = defaultGlobalStore();
  return {
    globalStore: {
      ...global,
      shortcut: { ...global.shortcut, pastePlain: '' },
      env: { platform: '', appName: '', appVersion: '', saveDataDir: '' },
    },
    betaStore: defaultBetaStore() as unknown as Tree,
    ...Object.fromEntries([...featureStores].map(([name, { defaults, retired }]) => [name, { ...(defaults() as Tree), ...retired }])),
  };
}

// A store takes from the file only the members it declares: its functions
// (a feature's `actions`) are never in a sample, so never replaced.
const FILE_RULES: Rules = {
  closed: true,
  kinds: {
    'globalStore.appearance.language': ['string', 'null'],
    'globalStore.env.saveDataDir': ['string', 'null'],
  },
};

/**
 * The file's members with everything of the wrong kind left out, so the
 * defaults stand for it, and what was left out; apart, what no store of
 * this version declares, which is kept for the file alone.
 */
export function checkStoreFile(file: Tree): { trees: Record<string, Tree | undefined>; dropped: Dropped[]; unknown: typeof carried } {
  const sample = fileSample();
  const dropped: Dropped[] = [];
  const trees: Record<string, Tree | undefined> = {};
  const unknown: typeof carried = { stores: {}, others: {} };
  for (const [name, member] of Object.entries(file)) {
    if (name === '__proto__' || name === 'constructor') continue;
    if (!Object.prototype.hasOwnProperty.call(sample, name)) {
      unknown.others[name] = member;
      continue;
    }
    let known = member;
    if (isObject(member)) {
      const declared = new Set(Object.keys(sample[name]));
      const store = featureStores.get(name)?.store ?? shellStores[name];
      const operations = new Set(operationKeys(store));
      const ours: Tree = {};
      known = ours;
      for (const [key, value] of Object.entries(member)) {
        if (declared.has(key)) ours[key] = value;
        // The shape the file is written in; anything else there is no data of ours.
        else if (operations.has(key)) {
          if (!isObject(value) || Object.keys(value).length > 0) dropped.push({ path: `${name}.${key}`, value: describe(value) });
        } else (unknown.stores[name] ??= {})[key] = value;
      }
    }
    const checked = checkAgainst(known, sample[name], name, dropped, FILE_RULES);
    if (checked !== undefined) trees[name] = checked as Tree;
  }
  return { trees, dropped, unknown };
}

/**
 * Why the data folder in force is not the one the settings name (a value of
 * the wrong kind, or a folder that cannot be made); the panel tells the user.
 */
export interface DataFolderNotice {
  wanted: string;
  used: string;
}
export const dataFolderState = proxy<{ notice: DataFolderNotice | null }>({ notice: null });

/**
 * Merges the settings file into the stores, then fills the environment. A
 * damaged file changes no store: the defaults stand and the environment is
 * still filled; in the studio the file is copied aside and the failure is
 * passed to the caller.
 */
export async function restoreStore(): Promise<void> {
  const path = await getStoreFilePath();
  let damage: DamagedSettingsFile | null = null;
  let wrongFolder: string | undefined;
  carried = { stores: {}, others: {} };
  if (await exists(path)) {
    let file: Tree | null = null;
    try {
      file = await readStoreFile(path);
    } catch (e) {
      // The studio, which writes the file, sets it aside and reports it once;
      // the other windows just start with the defaults.
      if (currentWindowLabel() === WINDOW_LABELS.PREFERENCE) {
        const keptAt = `${path}.damaged`;
        const kept = await copyFile(path, keptAt).then(() => true, () => false);
        damage = new DamagedSettingsFile(path, kept ? keptAt : null, e);
      } else {
        logger.warn('The settings file could not be read; starting with the defaults', e);
      }
    }
    if (file) {
      const { trees, dropped, unknown } = checkStoreFile(file);
      carried = unknown;
      const later = [...Object.keys(unknown.others), ...Object.entries(unknown.stores).flatMap(([name, t]) => Object.keys(t).map((key) => `${name}.${key}`))];
      if (later.length > 0) logger.info('The settings file holds members this version does not use; they stay in the file:', later.join(', '));
      if (dropped.length > 0) {
        logger.warn('The settings file holds values of the wrong kind; their defaults stand instead', droppedSummary(dropped));
        wrongFolder = dropped.find((d) => d.path === 'globalStore.env.saveDataDir')?.value;
      }
      if (trees.globalStore) mergeStore(globalStore, structuredClone(trees.globalStore));
      if (trees.betaStore) mergeStore(betaStore, trees.betaStore);
      for (const [name, { store, retired }] of featureStores) {
        const tree = trees[name];
        if (tree) mergeStore(store, withoutRetired(tree, retired));
      }
    }
  }
  await fillEnv(wrongFolder);
  if (damage) throw damage;
}

/**
 * `wrongFolder`: the description of a stored data folder that was left out
 * for its kind; the default folder is then in force and the user is told.
 */
export async function fillEnv(wrongFolder?: string): Promise<void> {
  const appearance = globalStore.appearance;
  if (!isObject(globalStore.env)) globalStore.env = {};
  const env = globalStore.env;
  const needsLanguage = appearance.language === null || appearance.language === undefined;
  const needsFolder = env.saveDataDir === null || env.saveDataDir === undefined;
  // One round of native calls instead of one after another.
  const [language, name, version, folder] = await Promise.all([
    needsLanguage ? detectLanguage() : null,
    getName(),
    getVersion(),
    needsFolder ? appDataDir() : null,
  ]);
  if (language !== null) appearance.language = language;
  env.platform = osType();
  env.appName = name;
  env.appVersion = version;
  if (env.saveDataDir === null || env.saveDataDir === undefined) env.saveDataDir = folder ?? (await appDataDir());
  if (wrongFolder !== undefined) dataFolderState.notice = { wanted: wrongFolder, used: env.saveDataDir };
  setFolderForThisRun(null);
  try {
    await mkdir(env.saveDataDir, { recursive: true });
  } catch (e) {
    // Capture must go on: the default folder takes over for this run, and the
    // user hears why. The stored folder stays in the settings (a drive that is
    // not mounted now may be at the next start).
    const fallback = await appDataDir();
    if (env.saveDataDir === fallback) throw e;
    logger.error(`The data folder ${describe(env.saveDataDir)} cannot be made; using ${fallback} until the next start`, e);
    dataFolderState.notice = { wanted: env.saveDataDir, used: fallback };
    await mkdir(fallback, { recursive: true });
    setFolderForThisRun(fallback);
  }
}

/** What a feature store uses to read and write the file. */
export const storeModule = { restoreStore, saveStore };
