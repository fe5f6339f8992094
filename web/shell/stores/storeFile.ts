// The settings file ".store.json": the shell's three stores and each
// registered feature store as one JSON object.
import { copyFile, exists, mkdir, readTextFile, writeTextFile } from '../../platform/fs';
import { getName, getVersion } from '../../platform/app';
import { appDataDir } from '../../platform/path';
import { currentWindowLabel, osType } from '../../platform/core';
import { WINDOW_LABELS } from '../common/constants';
import { logger } from '../common/logger';
import { detectLanguage } from '../language/i18n';
import { getStoreFilePath, setFolderForThisRun } from '../common/paths';
import { proxy } from 'valtio';
import { betaStore, clipboardStore, defaultBetaStore, defaultClipboardStore, defaultGlobalStore, globalStore } from './stores';
import { serialQueue } from './serialQueue';
import { checkAgainst, describe, droppedSummary, type Dropped, type Rules } from '../common/outsideData';
import { deepMerge, isObject } from '../common/tree';

type Tree = Record<string, unknown>;

/** Deep merge of a plain tree into a store; keys the source lacks keep their values. */
export function mergeStore(target: object, source: unknown): void {
  if (!isObject(source)) return;
  deepMerge(target as Tree, source);
}

// A feature's store, kept in the file under its name after the shell's own
// three, in the order the features registered; each registers when it loads,
// with its defaults, which a member read from the file must match in kind.
const featureStores = new Map<string, { store: object; defaults: () => object }>();

export function registerStore(name: string, store: object, defaults: () => object): void {
  featureStores.set(name, { store, defaults });
}

/**
 * The clipboard settings without the agent's capture: what the user selected
 * lives in the agent window only and never goes into the file.
 */
function withoutCapture(tree: unknown): unknown {
  if (!isObject(tree)) return tree;
  const { agent: _capture, ...settings } = tree;
  return settings;
}

/** The file's text: the trees in their order, indented by two spaces. */
export function serializeStores(): string {
  return JSON.stringify(
    {
      globalStore,
      clipboardStore: withoutCapture(clipboardStore),
      betaStore,
      ...Object.fromEntries([...featureStores].map(([name, { store }]) => [name, store])),
    },
    null,
    2,
  );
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

/** What each member of the file must look like: the stores' defaults, and the keys that start absent. */
function fileSample(): Record<string, Tree> {
  const global = defaultGlobalStore();
  return {
    globalStore: {
      ...global,
      shortcut: { ...global.shortcut, pastePlain: '' },
      env: { platform: '', appName: '', appVersion: '', saveDataDir: '' },
    },
    clipboardStore: defaultClipboardStore() as unknown as Tree,
    betaStore: defaultBetaStore() as unknown as Tree,
    ...Object.fromEntries([...featureStores].map(([name, { defaults }]) => [name, defaults() as Tree])),
  };
}

// A store takes from the file only the members it declares: its functions
// (the prompts' `actions`) are never in a sample, so never replaced.
const FILE_RULES: Rules = {
  closed: true,
  kinds: {
    'globalStore.appearance.language': ['string', 'null'],
    'globalStore.env.saveDataDir': ['string', 'null'],
  },
};

/**
 * The file's members with everything of the wrong kind left out, so the
 * defaults stand for it, and what was left out.
 */
export function checkStoreFile(file: Tree): { trees: Record<string, Tree | undefined>; dropped: Dropped[] } {
  const sample = fileSample();
  const dropped: Dropped[] = [];
  const trees: Record<string, Tree | undefined> = {};
  for (const name of Object.keys(sample)) {
    const checked = checkAgainst(file[name], sample[name], name, dropped, FILE_RULES);
    if (checked !== undefined) trees[name] = checked as Tree;
  }
  return { trees, dropped };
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
      const { trees, dropped } = checkStoreFile(file);
      if (dropped.length > 0) {
        logger.warn('The settings file holds values of the wrong kind; their defaults stand instead', droppedSummary(dropped));
        wrongFolder = dropped.find((d) => d.path === 'globalStore.env.saveDataDir')?.value;
      }
      if (trees.globalStore) mergeStore(globalStore, structuredClone(trees.globalStore));
      mergeStore(clipboardStore, withoutCapture(trees.clipboardStore));
      if (trees.betaStore) mergeStore(betaStore, trees.betaStore);
      for (const [name, { store }] of featureStores) if (trees[name]) mergeStore(store, trees[name]);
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

/** What the prompts store uses to read and write the file. */
export const storeModule = { restoreStore, saveStore };
