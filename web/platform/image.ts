// Native images, kept as resources until closed.
import { command, invoke } from './core';
import type { Dimensions } from './window';

const img = (name: string) => command('image', name);

function toBase64(bytes: Uint8Array): string {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}
function fromBase64(text: string): Uint8Array {
  const s = atob(text);
  const out = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) out[i] = s.charCodeAt(i);
  return out;
}

export class Image {
  private constructor(readonly rid: number) {}

  static async fromBytes(bytes: Uint8Array | ArrayBuffer): Promise<Image> {
    const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    return new Image(await invoke<number>(img('from_bytes'), { bytes: toBase64(b) }));
  }
  static async fromPath(path: string): Promise<Image> {
    return new Image(await invoke<number>(img('from_path'), { path }));
  }
  static async new(rgba: Uint8Array, width: number, height: number): Promise<Image> {
    return new Image(await invoke<number>(img('new'), { rgba: toBase64(rgba), width, height }));
  }
  /** Wraps an image resource id another call answered. */
  static fromRid(rid: number): Image {
    return new Image(rid);
  }

  size() { return invoke<Dimensions>(img('size'), { rid: this.rid }); }
  async rgba(): Promise<Uint8Array> {
    return fromBase64(await invoke<string>(img('rgba'), { rid: this.rid }));
  }
  close() { return invoke<null>(command('resources', 'close'), { rid: this.rid }); }
}
