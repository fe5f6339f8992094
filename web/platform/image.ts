// Native images, kept as resources until closed.
import { type CommandName, invoke } from './core';
import { fromBase64, toBase64 } from './fs';
import type { Dimensions } from './window';

const img = <N extends CommandName<'image'>>(name: N) => `plugin:image|${name}` as const;

export class Image {
  private constructor(readonly rid: number) {}

  static async fromBytes(bytes: Uint8Array | ArrayBuffer): Promise<Image> {
    const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
    return new Image(await invoke(img('from_bytes'), { bytes: toBase64(b) }));
  }
  static async fromPath(path: string): Promise<Image> {
    return new Image(await invoke(img('from_path'), { path }));
  }
  static async new(rgba: Uint8Array, width: number, height: number): Promise<Image> {
    return new Image(await invoke(img('new'), { rgba: toBase64(rgba), width, height }));
  }
  /** Wraps an image resource id another call answered. */
  static fromRid(rid: number): Image {
    return new Image(rid);
  }

  size() { return invoke(img('size'), { rid: this.rid }); }
  async rgba(): Promise<Uint8Array> {
    return fromBase64(await invoke(img('rgba'), { rid: this.rid }));
  }
  close() { return invoke('plugin:resources|close', { rid: this.rid }); }
}
