// The one place that knows how a command reaches native code. Features use
// the typed functions of this folder, never raw command strings.
import type { Commands, Events, NativeEventName } from './commands.gen';

/** A command's key, "plugin:<ns>|<name>", as the catalogues list it. */
export type CommandKey = keyof Commands;
export type CommandArgs<K extends CommandKey> = Commands[K]['args'];
export type CommandResult<K extends CommandKey> = Commands[K]['result'];
/** The command names of namespace `NS`. */
export type CommandName<NS extends string> = CommandKey extends infer K
  ? K extends `plugin:${NS}|${infer N}`
    ? N
    : never
  : never;
// A command whose arguments are all optional may be called without them.
type ArgsParam<K extends CommandKey> = {} extends CommandArgs<K> ? [args?: CommandArgs<K>] : [args: CommandArgs<K>];

/**
 * Stands for a long text native code holds (a clipboard change's): put in a
 * call's arguments where the text belongs, native code puts the text there.
 * Two tokens of one text have equal members.
 */
export type HeldText = Readonly<{ length: number; digest: string }>;

export interface NativeBridge {
  invoke(cmd: string, args: unknown): Promise<unknown>;
  /** Absent from bridges of tests, which answer texts whole. */
  heldText?(source: string, key: number, about: { length: number; digest: string }): HeldText;
  os: { type: string; separator: string };
  /** `transparent`: the window shows the desktop through the page's clear pixels. */
  window: { label: string; transparent?: boolean };
  /** Build settings the program hands every page (addresses, test-build switches). */
  values?: Readonly<Record<string, unknown>>;
}

/** An event's name, as its catalogue lists it. */
export type EventName = keyof Events;
/** What event `E` carries, the same for every sender and listener. */
export type EventPayload<E extends EventName> = Events[E];
/** The events a page may send; the others only native code sends. */
export type PageEventName = Exclude<EventName, NativeEventName>;
// An event that carries nothing is sent without a payload.
type PayloadParam<E extends EventName> = null extends Events[E] ? [payload?: Events[E]] : [payload: Events[E]];

export interface EventMessage<T = unknown> {
  event: string;
  payload: T;
  windowLabel?: string;
}

type Handler = (msg: EventMessage<any>) => void;

/** Told of each call a page makes, with the promise of its answer. */
export type CallWatcher = (cmd: string, args: Record<string, unknown>, answer: Promise<unknown>) => void;

declare global {
  interface Window {
    __TERVOX_IPC__?: NativeBridge;
    __TERVOX_EVENT__?: (msg: EventMessage) => void;
    /** Set by the test program's bench through its control socket, to time calls in the page. */
    __tervoxWatchCalls?: CallWatcher;
  }
}

function bridge(): NativeBridge {
  const b = typeof window !== 'undefined' ? window.__TERVOX_IPC__ : undefined;
  if (!b) throw new Error('native bridge unavailable');
  return b;
}

/** The token for text `key` of `source`, which a plugin holds (see HeldText). */
export function heldText(source: string, key: number, about: { length: number; digest: string }): HeldText {
  const b = bridge();
  if (!b.heldText) throw new Error('this native bridge holds no texts');
  return b.heldText(source, key, about);
}

export function hasBridge(): boolean {
  return typeof window !== 'undefined' && !!window.__TERVOX_IPC__;
}

/**
 * Calls "plugin:<ns>|<name>" with one argument object. Rejects with the native
 * error text; the bridge refuses arguments the channel cannot carry (a
 * function, a symbol, a cycle…) with a text naming where they are.
 */
export function invoke<K extends CommandKey>(cmd: K, ...given: ArgsParam<K>): Promise<CommandResult<K>> {
  const args: Record<string, unknown> = given[0] ?? {};
  try {
    const answer = bridge().invoke(cmd, args) as Promise<CommandResult<K>>;
    // The bench's one hook in the page, since only the page sees when an
    // answer arrives; the test program's pages alone may be watched.
    const watch = window.__tervoxWatchCalls;
    if (watch && injectedValues().testBuild === true) watch(cmd, args, answer);
    return answer;
  } catch (e) {
    return Promise.reject(e instanceof Error ? e.message : String(e));
  }
}

const listeners = new Map<string, Set<Handler>>();
// One native listener per event name; its id, once known.
const nativeIds = new Map<string, Promise<number>>();

function deliver(msg: EventMessage) {
  const set = listeners.get(msg.event);
  if (!set) return;
  for (const h of [...set]) {
    try {
      h(msg);
    } catch (e) {
      console.error(e);
    }
  }
}

if (typeof window !== 'undefined') window.__TERVOX_EVENT__ = deliver;

export type UnlistenFn = () => void;

/** Hears `event` from native code and from other windows. */
export async function listen<E extends EventName>(
  event: E,
  handler: (msg: EventMessage<EventPayload<E>>) => void,
): Promise<UnlistenFn> {
  let set = listeners.get(event);
  const first = !set;
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  set.add(handler as Handler);
  if (first) nativeIds.set(event, invoke('plugin:event|listen', { event }));
  await nativeIds.get(event);
  return () => unlisten(event, handler as Handler);
}

export function unlisten(event: string, handler: Handler): void {
  const set = listeners.get(event);
  if (!set) return;
  set.delete(handler);
  if (set.size === 0) {
    listeners.delete(event);
    const id = nativeIds.get(event);
    nativeIds.delete(event);
    id?.then((n) => invoke('plugin:event|unlisten', { event, id: n })).catch(() => {});
  }
}

/** Sends `event` to every window. */
export function emit<E extends PageEventName>(event: E, ...payload: PayloadParam<E>): Promise<void> {
  return invoke('plugin:event|emit', { event, payload: payload[0] ?? null });
}

/** Sends `event` to the window labelled `target`. */
export function emitTo<E extends PageEventName>(target: string, event: E, ...payload: PayloadParam<E>): Promise<void> {
  return invoke('plugin:event|emit_to', { target, event, payload: payload[0] ?? null });
}

/** Values the shell injects at load. */
export function osType(): string {
  return hasBridge() ? bridge().os.type : 'linux';
}
export function pathSeparator(): string {
  return hasBridge() ? bridge().os.separator : '/';
}
export function currentWindowLabel(): string {
  return hasBridge() ? bridge().window.label : 'main';
}

/** The build settings injected at load; empty outside the program. */
export function injectedValues(): Readonly<Record<string, unknown>> {
  return (hasBridge() && bridge().values) || {};
}

export function windowIsTransparent(): boolean {
  return hasBridge() && bridge().window.transparent === true;
}
