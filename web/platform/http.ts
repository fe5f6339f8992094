// The native HTTP client: only URLs the access table's pattern admits are
// sent; redirects are answered, never followed.
import { type CommandName, invoke } from './core';
import { fromBase64, toBase64 } from './fs';
import { utf8Bytes } from './utf8';

const http = <N extends CommandName<'http'>>(name: N) => `plugin:http|${name}` as const;

export interface FetchInit {
  method?: string;
  headers?: Record<string, string> | Array<[string, string]>;
  body?: string | Uint8Array | ArrayBuffer | FormData | null;
  /** Milliseconds to wait for the connection. */
  connectTimeout?: number;
  /** Milliseconds for the whole exchange; the native side may cap it. */
  timeout?: number;
  signal?: AbortSignal;
}

interface ResponseHead {
  status: number;
  statusText: string;
  url: string;
  headers: Array<[string, string]>;
  rid: number;
}

// The body as bytes, with the content type a form brings along.
async function encodeBody(body: FetchInit['body']): Promise<{ bytes: Uint8Array | null; type?: string }> {
  if (body == null) return { bytes: null };
  if (typeof body === 'string') return { bytes: utf8Bytes(body, 'the request body') };
  if (body instanceof Uint8Array) return { bytes: body };
  if (body instanceof ArrayBuffer) return { bytes: new Uint8Array(body) };
  // The webview's own encoder writes the multipart form and its boundary.
  const encoded = new Response(body);
  return { bytes: new Uint8Array(await encoded.arrayBuffer()), type: encoded.headers.get('content-type') ?? undefined };
}

/** Like the browser's fetch, through native code. Rejects with the native error text. */
export async function fetch(url: string, init: FetchInit = {}): Promise<Response> {
  const headers: Array<[string, string]> = Array.isArray(init.headers)
    ? [...init.headers]
    : Object.entries(init.headers ?? {});
  const { bytes, type } = await encodeBody(init.body);
  if (type && !headers.some(([k]) => k.toLowerCase() === 'content-type')) headers.push(['Content-Type', type]);

  const signal = init.signal;
  if (signal?.aborted) throw new Error('request cancelled');
  const rid = await invoke(http('fetch'), {
    method: init.method ?? 'GET',
    url,
    headers,
    body: bytes ? toBase64(bytes) : null,
    ...(init.connectTimeout ? { connectTimeout: init.connectTimeout } : {}),
    ...(init.timeout ? { timeout: init.timeout } : {}),
  });
  const cancel = () => void invoke(http('fetch_cancel'), { rid }).catch(() => {});
  signal?.addEventListener('abort', cancel, { once: true });
  try {
    const head = await invoke(http('fetch_send'), { rid });
    const body = fromBase64(await invoke(http('fetch_read_body'), { rid: head.rid }));
    // A null-body status may not carry a body in a Response.
    const nullBody = [101, 103, 204, 205, 304].includes(head.status);
    const response = new Response(nullBody ? null : (body as Uint8Array<ArrayBuffer>), {
      status: head.status,
      statusText: head.statusText,
      headers: head.headers,
    });
    Object.defineProperty(response, 'url', { value: head.url });
    return response;
  } finally {
    signal?.removeEventListener('abort', cancel);
  }
}
