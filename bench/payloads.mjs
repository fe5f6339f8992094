// Payloads the clipboard bench copies, shared with the end-to-end test that
// runs its copy sequence in miniature.
import zlib from 'node:zlib';
import { crc32 } from '../tests/e2e/harness.mjs';

function pngChunk(type, data) {
  const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
  const td = Buffer.concat([Buffer.from(type), data]);
  const crc = Buffer.alloc(4); crc.writeUInt32BE(crc32(td));
  return Buffer.concat([len, td, crc]);
}
// A screenshot-like picture (3840x2160 unless asked otherwise): flat panels,
// gradients and glyph rows.
const rawImages = new Map();
function rawPicture(w, h) {
  const stride = w * 3 + 1;
  let raw = rawImages.get(`${w}x${h}`);
  if (raw) return raw;
  raw = Buffer.alloc(stride * h);
  for (let y = 0; y < h; y++) {
    const row = y * stride;
    for (let x = 0; x < w; x++) {
      const o = row + 1 + x * 3;
      const panel = ((x >> 9) + (y >> 8)) & 3;
      let r = 40 + panel * 50, g = 60 + ((x * 255) / w) * 0.3, b = 90 + ((y * 255) / h) * 0.4;
      if (panel === 1 && y % 24 < 14 && (x * 7 + y) % 11 < 6) r = g = b = 20; // glyph-like marks
      raw[o] = r; raw[o + 1] = g; raw[o + 2] = b;
    }
  }
  rawImages.set(`${w}x${h}`, raw);
  return raw;
}
export function screenshotPng(variant, w = 3840, h = 2160) {
  const raw = rawPicture(w, h);
  // Each run differs in a block of pixels, so no copy repeats an earlier one.
  const stride = w * 3 + 1;
  for (let y = 0; y < 16; y++) for (let x = 0; x < 64; x++) raw[y * stride + 1 + x * 3] = (variant * 37 + x + y) & 255;
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0); ihdr.writeUInt32BE(h, 4); ihdr[8] = 8; ihdr[9] = 2;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), pngChunk('IHDR', ihdr), pngChunk('IDAT', zlib.deflateSync(raw, { level: 6 })), pngChunk('IEND', Buffer.alloc(0))]);
}
const WORDS = 'the case court motion filed order under section that tenant lease claims damages report hearing counsel notice appeal parties brief'.split(' ');
export function filler(bytes, seed) {
  let s = seed, out = '';
  while (out.length < bytes) { s = (Math.imul(s, 1103515245) + 12345) >>> 0; out += WORDS[(s >>> 16) % WORDS.length] + ((s >>> 8) % 13 === 0 ? '.\n' : ' '); }
  return out.slice(0, bytes);
}
// A long AI answer in Markdown as a legal summary reads: a title, then
// sections of headings, paragraphs with bold and links, lists and tables.
export function markdownAnswer(bytes, mib) {
  const parts = [`# Answer ${mib} MiB\n\n`];
  let size = parts[0].length;
  for (let i = 0; size < bytes; i++) {
    const p = filler(600, i + 1);
    const block = `## Section ${i + 1}\n\n${p.slice(0, 300)} **${WORDS[i % WORDS.length]}** [source](https://example.org/${i}) ${p.slice(300)}\n\n` +
      `- ${filler(80, i + 2)}\n- ${filler(80, i + 3)}\n  - ${filler(60, i + 4)}\n\n| clause | term |\n| --- | --- |\n| ${i} | ${filler(40, i + 5)} |\n\n`;
    parts.push(block);
    size += block.length;
  }
  return parts.join('').slice(0, bytes);
}
