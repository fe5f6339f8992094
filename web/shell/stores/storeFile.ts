// The settings file ".store.json": all four stores as one JSON object.
import { copyFile, exists, mkdir, readTextFile, writeTextFile } from '../../platform/fs';
import { getName, getVersion } from '../../platform/app';
import { appDataDir } from '../../platform/path';
import { currentWindowLabel, osType } from '../../platform/core';
import { WINDOW_LABELS } from '../common/constants';
import { logger } from '../common/logger';
import { detectLanguage } from '../language/i18n';
import { getStoreFilePath } from '../common/paths';
import { proxy } from 'valtio';
import { betaStore, clipboardStore, defaultBetaStore, defaultClipboardStore, defaultGlobalStore, globalStore } from './stores';
import { initialPromptsData, promptsStore } from '../../prompts/promptsStore';
import { serialQueue } from './serialQueue';
import { checkAgainst, describe, droppedSummary, type Dropped, type Rules } from '../common/outsideData';

type Tree = Record<string, unknown>;

const isObject = (v: unknown): v is Tree => v !== null && typeof v === 'object' && !Array.isArray(v);

function copyList(list: unknown[]): unknown[] {
  return list.map((item) => (Array.isArray(item) ? copyList(item) : isObject(item) ? mergeInto({}, item) : item));
}

function mergeInto(target: Tree, source: Tree): Tree {
  for (const key of Object.keys(source)) {
    if (key === '__proto__' || key === 'constructor') continue;
    const incoming = source[key];
    const current = target[key];
    if (Array.isArray(current)) {
      // A list is replaced whole, never merged element by element.
      target[key] = Array.isArray(incoming) ? copyList(incoming) : isObject(incoming) ? mergeInto({}, incoming) : incoming;
    } else if (isObject(incoming)) {
      if (!isObject(current)) target[key] = {};
      mergeInto(target[key] as Tree, incoming);
    } else if (Array.isArray(incoming)) {
      target[key] = copyList(incoming);
    } else if (incoming !== undefined) {
      target[key] = incoming;
    }
  }
  return target;
}

/** Deep merge of a plain tree into a store; keys the source lacks keep their values. */
export function mergeStore(target: object, source: unknown): void {
  if (!isObject(source)) return;
  mergeInto(target as Tree, source);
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

/** The file's text: the four trees in their order, indented by two spaces. */
export function serializeStores(): string {
  return JSON.stringify(
    { globalStore, clipboardStore: withoutCapture(clipboardStore), betaStore, promptsStore },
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
function fileSample() {
  const global = defaultGlobalStore();
  return {
    globalStore: {
      ...global,
      shortcut: { ...global.shortcut, pastePlain: '' },
      env: { platform: '', appName: '', appVersion: '', saveDataDir: '' },
    },
    clipboardStore: defaultClipboardStore(),
    betaStore: defaultBetaStore(),
    promptsStore: initialPromptsData(),
  };
}

const FILE_RULES: Rules = {
  kinds: {
    'globalStore.appearance.language': ['string', 'null'],
    'globalStore.env.saveDataDir': ['string', 'null'],
  },
};

/**
 * The file's members with everything of the wrong kind left out, so the
 * defaults stand for it, and what was left out.
 */
export function checkStoreFile(file: Tree): { trees: Partial<Record<keyof ReturnType<typeof fileSample>, Tree>>; dropped: Dropped[] } {
  const sample = fileSample();
  const dropped: Dropped[] = [];
  const trees: Partial<Record<keyof typeof sample, Tree>> = {};
  for (const name of Object.keys(sample) as Array<keyof typeof sample>) {
    const checked = checkAgainst(file[name], sample[name] as Tree, name, dropped, FILE_RULES);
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
      if (trees.promptsStore) mergeStore(promptsStore, trees.promptsStore);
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
  if (appearance.language === null || appearance.language === undefined) {
    appearance.language = await detectLanguage();
  }
  if (!isObject(globalStore.env)) globalStore.env = {};
  const env = globalStore.env;
  env.platform = osType();
  env.appName = await getName();
  env.appVersion = await getVersion();
  if (env.saveDataDir === null || env.saveDataDir === undefined) env.saveDataDir = await appDataDir();
  if (wrongFolder !== undefined) dataFolderState.notice = { wanted: wrongFolder, used: env.saveDataDir };
  try {
    await mkdir(env.saveDataDir, { recursive: true });
  } catch (e) {
    // Capture must go on: the default folder takes over, and the user hears why.
    const fallback = await appDataDir();
    if (env.saveDataDir === fallback) throw e;
    logger.error(`The data folder ${describe(env.saveDataDir)} cannot be made; using ${fallback}`, e);
    dataFolderState.notice = { wanted: env.saveDataDir, used: fallback };
    env.saveDataDir = fallback;
    await mkdir(fallback, { recursive: true });
  }
}

/** What the prompts store uses to read and write the file. */
export const storeModule = { restoreStore, saveStore };
