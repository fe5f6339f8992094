import { describe, expect, it } from 'vitest';
import { summarizeCapture } from './summary';

const A50 = 'a'.repeat(50);
const files = (...paths: string[]) => JSON.stringify(paths);

describe('the header summary of a capture', () => {
  it.each([
    ['text of exactly 50 units stays whole', { type: 'text', value: A50, count: 50 }, 'i-lucide:file-text', ['agent.capture.n_chars', 50], A50],
    ['text of 51 units is cut to 50 and "..."', { type: 'text', value: `${A50}b`, count: 51 }, 'i-lucide:file-text', ['agent.capture.n_chars', 51], `${A50}...`],
    ['the count is the untrimmed one', { type: 'text', value: '  abc  ', count: 7 }, 'i-lucide:file-text', ['agent.capture.n_chars', 7], '  abc  '],
    // A surrogate pair counts as two units; the cut may fall between them.
    ['units, not characters, are counted', { type: 'text', value: `${'a'.repeat(49)}😀z`, count: 52 }, 'i-lucide:file-text', ['agent.capture.n_chars', 52], `${'a'.repeat(49)}\ud83d...`],
    ['HTML shows and counts its plain text', { type: 'html', value: `<!DOCTYPE html><p><b>${A50}</b></p>`, search: `${A50}b`, count: 51 }, 'i-lucide:file-text', ['agent.capture.n_chars', 51], `${A50}...`],
    ['a Word file is named by kind', { type: 'files', value: files('/home/u/Report.docx'), count: 900 }, 'i-lucide:file', ['agent.capture.file_type', 'DOCX'], 'Report.docx'],
    ['a lower-case extension gives the same kind', { type: 'files', value: files('/tmp/a.pdf'), count: 1 }, 'i-lucide:file', ['agent.capture.file_type', 'PDF'], 'a.pdf'],
    ['another extension has no label', { type: 'files', value: files('/home/u/notes.md'), count: 1 }, 'i-lucide:file', null, 'notes.md'],
    ['a name without a dot has no label', { type: 'files', value: files('/home/u/README'), count: 1 }, 'i-lucide:file', null, 'README'],
    ['several files: the last one counts', { type: 'files', value: files('/a/one.docx', '/b/two.txt'), count: 2 }, 'i-lucide:file', ['agent.capture.file_type', 'TXT'], 'two.txt'],
    ['a Windows path gives its last component', { type: 'files', value: files('C:\\Users\\u\\Brief.doc'), count: 2 }, 'i-lucide:file', ['agent.capture.file_type', 'DOC'], 'Brief.doc'],
    ['a folder path ending in a slash has an empty name', { type: 'files', value: files('/home/u/dir/'), count: 0 }, 'i-lucide:file', null, ''],
    ['an image shows only the clipboard icon', { type: 'image', value: 'abc.png', count: 4000 }, 'i-lucide:clipboard', null, ''],
    ['RTF shows its plain text beside the clipboard icon', { type: 'rtf', value: '{\\rtf1 x}', search: 'x', count: 1 }, 'i-lucide:clipboard', null, 'x'],
  ])('%s', (_, content, icon, label, preview) => {
    const s = summarizeCapture(content as Parameters<typeof summarizeCapture>[0]);
    expect(s.icon).toBe(icon);
    expect(s.label && [s.label.key, s.label.value]).toEqual(label);
    expect(s.preview).toBe(preview);
  });
});
