// The settings file ".store.json": the shell's three stores and each
// registered feature store as one JSON object.
import { copyFile, exists, mkdir, readTextFile, writeTextFile } from '../../platform/fs';
import { getName, getVersion } from '../../platform/app';
import { appDataDir } from '../../platform/path';
import { currentWindowLabel, osType } from '../../platform/core';
import { WINDOW_LABELS } from '../common/constants';
import { logger } from '../common/logger';
import { detectLanguage } from '../language/i18n';
import { getStoreFilePath } from '../common/paths';
import { betaStore, clipboardStore, globalStore } from './stores';
import { serialQueue } from './serialQueue';
import { deepMerge, isObject } from '../common/tree';

type Tree = Record<string, unknown>;

/** Deep merge of a plain tree into a store; keys the source lacks keep their values. */
export function mergeStore(target: object, source: unknown): void {
  if (!isObject(source)) return;
  deepMerge(target as Tree, source);
}

// A feature's store, kept in the file under its name after the shell's own
// three, in the order the features registered; each registers when it loads.
const featureStores = new Map<string, object>();

export function registerStore(name: string, store: object): void {
  featureStores.set(name, store);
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
    { globalStore, clipboardStore: withoutCapture(clipboardStore), betaStore, ...Object.fromEntries(featureStores) },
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

/**
 * Merges the settings file into the stores, then fills the environment. A
 * damaged file changes no store: the defaults stand and the environment is
 * still filled; in the studio the file is copied aside and the failure is
 * passed to the caller.
 */
export async function restoreStore(): Promise<void> {
  const path = await getStoreFilePath();
  let damage: DamagedSettingsFile | null = null;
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
      if (isObject(file.globalStore)) mergeStore(globalStore, structuredClone(file.globalStore));
      mergeStore(clipboardStore, withoutCapture(file.clipboardStore));
      if ('betaStore' in file) mergeStore(betaStore, file.betaStore);
      for (const [name, store] of featureStores) if (name in file) mergeStore(store, file[name]);
    }
  }
  await fillEnv();
  if (damage) throw damage;
}

export async function fillEnv(): Promise<void> {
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
  await mkdir(env.saveDataDir, { recursive: true });
}

/** What the prompts store uses to read and write the file. */
export const storeModule = { restoreStore, saveStore };
