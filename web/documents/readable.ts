// Whether a chosen file can be read at all. The system's file dialog also
// hands over a path that names no file, or one the user may not read: the
// webview gives such a file a name, a type from its name and no bytes, and
// fails only when it is read.

interface Readable {
  stream(): ReadableStream<Uint8Array>;
}

/** True once the file's first bytes (or its end) can be read. */
export async function canRead(file: Readable | undefined): Promise<boolean> {
  if (!file) return false;
  try {
    const reader = file.stream().getReader();
    await reader.read();
    void reader.cancel().catch(() => {});
    return true;
  } catch {
    return false;
  }
}
