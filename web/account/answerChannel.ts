// How a long answer reaches the other windows that show answers: over a
// channel of the pages' origin, never as a native event. An event's text is
// read, written again and run in every listening page on the program's main
// thread, which for a megabyte answer held every window and the clipboard
// capture for seconds. Only pages that listen here get the text: the panel
// never does.

/** From this many characters of answer text on, the answer takes the channel. */
export const CHANNEL_ANSWER_CHARS = 64 * 1024;

const NAME = 'tervox-ai-answers';

interface AnswerMessage {
  response: unknown;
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

/**
 * Sends a long answer to every listener of every window, this one's too;
 * false when it is short or no channel can be had: send it as an event then.
 */
export function sendLongAnswer(response: { data: { result: string } }): boolean {
  if (response.data.result.length < CHANNEL_ANSWER_CHARS) return false;
  const channel = sendingChannel();
  if (!channel) return false;
  try {
    channel.postMessage({ response } satisfies AnswerMessage);
    return true;
  } catch {
    return false;
  }
}

// One receiving channel a page: each channel object reads every message anew.
// It is not the sending one, which never hears itself, so the sending
// window's listeners hear its answers as the others do.
let receiver: BroadcastChannel | null = null;
const handlers = new Set<(response: unknown) => void>();

/** Hears the long answers any window sends; the returned function stops. */
export function hearLongAnswers(handler: (response: unknown) => void): () => void {
  if (!receiver) {
    if (typeof BroadcastChannel !== 'function') return () => {};
    try {
      receiver = new BroadcastChannel(NAME);
    } catch {
      return () => {};
    }
    receiver.onmessage = (e: MessageEvent<AnswerMessage>) => {
      for (const h of [...handlers]) h(e.data?.response);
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
