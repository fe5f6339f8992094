// Sources for audio and video elements. The Linux webview's media player
// loads only network and data: addresses, not files of our own page scheme,
// so those are handed over as data: addresses of the same bytes.

const resolved = new Map<string, Promise<string>>();

/** True for sources the media player loads as they are. */
export function loadsDirectly(src: string): boolean {
  return /^(https?|data|mediastream):/i.test(src);
}

async function toDataUrl(response: Response): Promise<string> {
  // Read as bytes: the webview cannot make a Blob of our scheme's answers.
  const bytes = new Uint8Array(await response.arrayBuffer());
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  const type = response.headers.get('content-type') || 'application/octet-stream';
  return `data:${type};base64,${btoa(binary)}`;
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
