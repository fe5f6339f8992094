import { describe, expect, it } from 'vitest';
import { encodeMultipart, type FilePart } from './multipart';

const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

/** A file that counts its reads and hands its bytes over in small chunks. */
function countedFile(content: string, { size, streamed = true }: { size?: number; streamed?: boolean } = {}) {
  const bytes = new TextEncoder().encode(content);
  const reads = { whole: 0, streams: 0 };
  const file: FilePart = {
    name: 'a.docx',
    type: 'application/x-test',
    arrayBuffer: async () => {
      reads.whole += 1;
      return bytes.slice().buffer;
    },
  };
  if (streamed) {
    file.size = size ?? bytes.length;
    file.stream = () => {
      reads.streams += 1;
      let at = 0;
      return new ReadableStream<Uint8Array>({
        pull(c) {
          if (at >= bytes.length) return c.close();
          c.enqueue(bytes.slice(at, at + 3));
          at += 3;
        },
      });
    };
  }
  return { file, reads };
}

const expected = (content: string) =>
  '--B\r\nContent-Disposition: form-data; name="agent"\r\n\r\ndoc\r\n' +
  '--B\r\nContent-Disposition: form-data; name="file"; filename="a.docx"\r\nContent-Type: application/x-test\r\n\r\n' +
  `${content}\r\n--B--\r\n`;

describe('a multipart body', () => {
  it.each([
    ['streamed straight into the body', true, { whole: 0, streams: 1 }],
    ['read whole where it cannot stream', false, { whole: 1, streams: 0 }],
  ])('holds the file %s, read once', async (_, streamed, readCount) => {
    const { file, reads } = countedFile('PK\u0003\u0004 contract body', { streamed });
    const { body } = await encodeMultipart([['agent', 'doc'], ['file', file]], 'B');
    expect(text(body)).toBe(expected('PK\u0003\u0004 contract body'));
    expect(reads).toEqual(readCount);
  });

  it.each([
    ['its value', 'instructions', 'keep \ud83d'],
    ['its name', 'n\udc00', 'x'],
  ])('refuses a text field holding half of a character in %s, which an encoder would send as U+FFFD', async (_, name, value) => {
    await expect(encodeMultipart([[name, value]], 'B')).rejects.toThrow(`the form field ${name} holds half of a character`);
  });

  it.each([
    ['grew', 5, /grew while it was read/],
    ['shrank', 40, /shrank while it was read/],
  ])('fails when the file %s after it was measured', async (_, size, error) => {
    const { file } = countedFile('twenty bytes of text', { size });
    await expect(encodeMultipart([['file', file]], 'B')).rejects.toThrow(error);
  });
});
