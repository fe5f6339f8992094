// Sources for audio and video elements. The Linux webview's media player
// loads only network and data: addresses, not files of our own page scheme,
// so those are handed over as data: addresses of the same bytes.
import { toBase64 } from './fs';

const resolved = new Map<string, Promise<string>>();

/** True for sources the media player loads as they are. */
export function loadsDirectly(src: string): boolean {
  return /^(https?|data):/i.test(src);
}

async function toDataUrl(response: Response): Promise<string> {
  // Read as bytes: the webview cannot make a Blob of our scheme's answers.
  const bytes = new Uint8Array(await response.arrayBuffer());
  const type = response.headers.get('content-type') || 'application/octet-stream';
  return `data:${type};base64,${toBase64(bytes)}`;
}

/** A source the media player can load; each file is read once. */
export function playableSource(src: string, load: typeof fetch = fetch): Promise<string> {
  if (!src || loadsDirectly(src)) return Promise.resolve(src);
  let found = resolved.get(src);
  if (!found) {
    found = load(src).then((r) => {
      if (!r.ok) throw new Error(`cannot load ${src}: ${r.status}`);
      return toDataUrl(r);
    });
    // A failed load is tried again next time.
    found.catch(() => resolved.delete(src));
    resolved.set(src, found);
  }
  return found;
}
