// How the AI client's answers and statuses reach the pages that show them:
// over a channel of the pages' origin, where what one window sends arrives
// in the order it was sent, so no window hears a status before the answer it
// follows. The native events go too, for every other listener, except for a
// long answer: an event's text is read, written again and run in every
// listening page on the program's main thread, which for a megabyte answer
// held every window and the clipboard capture for seconds. Only pages that
// listen here get a long answer: the panel never does.

/** From this many characters of the answer as an event would carry it, it takes the channel alone. */
export const CHANNEL_ANSWER_CHARS = 64 * 1024;

const NAME = 'tervox-ai-answers';

export type ChannelMessage = { response: unknown } | { status: unknown };

/** The length of the event that would carry `response`; one no event can carry is endless. */
export function sentLength(response: unknown): number {
  try {
    return JSON.stringify({ response }).length;
  } catch {
    return Infinity;
  }
}

let sender: BroadcastChannel | null | undefined;

function sendingChannel(): BroadcastChannel | null {
  if (sender === undefined) {
    try {
      sender = typeof BroadcastChannel === 'function' ? new BroadcastChannel(NAME) : null;
    } catch {
      sender = null;
    }
  }
  return sender;
}

/** Sends to every listener of every window, this one's too; false when no channel can be had. */
export function sendOnChannel(message: ChannelMessage): boolean {
  const channel = sendingChannel();
  if (!channel) return false;
  try {
    channel.postMessage(message);
    return true;
  } catch {
    return false;
  }
}

// One receiving channel a page: each channel object reads every message anew.
// It is not the sending one, which never hears itself, so the sending
// window's listeners hear its answers as the others do.
let receiver: BroadcastChannel | null = null;
const handlers = new Set<(message: ChannelMessage) => void>();

/**
 * Hears what any window sends, in its order; the returned function stops.
 * Null when this page can have no channel: it hears the events alone then.
 */
export function hearChannel(handler: (message: ChannelMessage) => void): (() => void) | null {
  if (!receiver) {
    if (typeof BroadcastChannel !== 'function') return null;
    try {
      receiver = new BroadcastChannel(NAME);
    } catch {
      return null;
    }
    receiver.onmessage = (e: MessageEvent<unknown>) => {
      const message = e.data;
      if (typeof message !== 'object' || message === null) return;
      for (const h of [...handlers]) h(message as ChannelMessage);
    };
  }
  handlers.add(handler);
  return () => {
    handlers.delete(handler);
    if (handlers.size > 0 || !receiver) return;
    receiver.close();
    receiver = null;
  };
}
