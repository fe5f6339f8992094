// A multipart/form-data body built in the page: the webview cannot read a
// form holding files back as bytes, and the native client sends bytes.
import { utf8Bytes } from '../platform/utf8';
import { randomText } from '../platform/random';

export interface FilePart {
  name: string;
  type: string;
  /** With `size` and `stream`, the file is read straight into the body, once. */
  size?: number;
  stream?(): ReadableStream<Uint8Array>;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export type FormField = [name: string, value: string | FilePart];

const encoder = new TextEncoder();

// Quotes and line breaks cannot stand in a header's quoted text.
const quoted = (s: string) => s.replace(/"/g, '%22').replace(/\r/g, '%0D').replace(/\n/g, '%0A');

export function newBoundary(random?: () => number): string {
  return `----TervoxFormBoundary${randomText(24, '0123456789abcdef', random)}`;
}

type Piece = Uint8Array | FilePart;

const streamable = (file: FilePart): file is FilePart & { size: number; stream(): ReadableStream<Uint8Array> } =>
  typeof file.size === 'number' && typeof file.stream === 'function';

/** The body and its content type, parts in the given order. */
export async function encodeMultipart(
  fields: FormField[],
  boundary = newBoundary(),
): Promise<{ body: Uint8Array; contentType: string }> {
  const pieces: Piece[] = [];
  for (const [name, value] of fields) {
    let head = `--${boundary}\r\nContent-Disposition: form-data; name="${quoted(name)}"`;
    if (typeof value === 'string') {
      pieces.push(utf8Bytes(`${head}\r\n\r\n`, `the form field ${name}`), utf8Bytes(value, `the form field ${name}`));
    } else {
      head += `; filename="${quoted(value.name)}"\r\nContent-Type: ${value.type || 'application/octet-stream'}`;
      pieces.push(utf8Bytes(`${head}\r\n\r\n`, `the form field ${name}`), streamable(value) ? value : new Uint8Array(await value.arrayBuffer()));
    }
    pieces.push(encoder.encode('\r\n'));
  }
  pieces.push(encoder.encode(`--${boundary}--\r\n`));
  const length = (p: Piece) => (p instanceof Uint8Array ? p.length : p.size!);
  const body = new Uint8Array(pieces.reduce((n, p) => n + length(p), 0));
  let at = 0;
  for (const p of pieces) {
    if (p instanceof Uint8Array) {
      body.set(p, at);
      at += p.length;
      continue;
    }
    const end = at + p.size!;
    const reader = p.stream!().getReader();
    for (let r = await reader.read(); !r.done; r = await reader.read()) {
      if (at + r.value.length > end) throw new Error(`${p.name} grew while it was read`);
      body.set(r.value, at);
      at += r.value.length;
    }
    if (at !== end) throw new Error(`${p.name} shrank while it was read`);
  }
  return { body, contentType: `multipart/form-data; boundary=${boundary}` };
}
