import { describe, expect, it } from 'vitest';
import type { AIResult } from '../ai';
import {
  cleanInstructions,
  compareSizeLine,
  extractApiResponse,
  failureNotification,
  generatorSizeLine,
  improveOutcome,
  instructionsSummary,
  isRTLLanguage,
  isWordDocument,
  pickDroppedDocument,
  stepCardClass,
  stepStatus,
  WORD_DOCUMENT_TYPE,
} from './wizard';

describe('cleanInstructions', () => {
  it.each([
    ['surrounding blanks and one pair of quotes go', '  "keep  inner  blanks"  ', 'keep  inner  blanks'],
    ['only one pair of quotes goes', '""twice""', '"twice"'],
    ['a lone quote is kept', '"', '"'],
    ['two quotes give the empty text', '""', ''],
    ['a quote at one end only stays', '"open', '"open'],
    ['typographic and single quotes stay', '“curly”', '“curly”'],
    ["single quotes stay", "'single'", "'single'"],
    ['nothing is trimmed again after the quotes go', '" inner "', ' inner '],
    ['backslash-n becomes a line break', 'one\\ntwo', 'one\ntwo'],
    ['backslash, backslash, n give a backslash and a line break', 'a\\\\nb', 'a\\\nb'],
    ['backslash-r stays', 'a\\rb', 'a\\rb'],
    ['backslash-N stays', 'a\\Nb', 'a\\Nb'],
    ['real line breaks stay', 'a\nb', 'a\nb'],
    ['no-break, ideographic and BOM spaces are trimmed', '\u00a0\u3000\ufeffx\u2028\u2029\u205f', 'x'],
    ['a next-line character is not white space here', '\u0085x', '\u0085x'],
  ])('%s', (_, input, expected) => {
    expect(cleanInstructions(input)).toBe(expected);
  });
});

describe('the improved instructions in an answer', () => {
  const ok = (result: string, metadata: Record<string, unknown> = {}): AIResult => ({ success: true, data: { result, metadata } });

  it.each([
    ['marker, word and quote over two lines', '[API RESPONSE] Improved: "line one\nline two" trailing', 'line one\nline two'],
    ['an inner quote ends the capture', '[API RESPONSE] Text "before "inner" after"', 'before '],
    ['no word between marker and quote', '[API RESPONSE] "two words"', null],
    ['no marker', 'Improved: "text"', null],
    ['the first match counts', 'x [API RESPONSE]\tw\n"first" [API RESPONSE] w "second"', 'first'],
  ])('%s', (_, reply, expected) => {
    expect(extractApiResponse(reply)).toBe(expected);
  });

  it.each([
    ['the extracted text, cleaned', ok('[API RESPONSE] word "  a\\nb  "'), { kind: 'extracted', instructions: 'a\nb' }],
    ['the whole reply, cleaned, without the marker form', ok('  "Better text\\nhere"  '), { kind: 'replaced', instructions: 'Better text\nhere' }],
    ['the whole reply when no word stands before the quote', ok('[API RESPONSE] "two words"'), { kind: 'replaced', instructions: '[API RESPONSE] "two words"' }],
    ['the first element of the original answer', ok('', { originalResponse: [{ responseContent: '"From metadata"' }] }), { kind: 'replaced', instructions: 'From metadata' }],
    ['nothing from an empty reply without content', ok('', { originalResponse: [{ responseContent: '' }] }), { kind: 'noContent' }],
    ['nothing from an empty reply with no metadata', ok(''), { kind: 'noContent' }],
  ])('%s', (_, result, expected) => {
    expect(improveOutcome(result)).toEqual(expected);
  });
});

describe('file checks', () => {
  it.each([
    [WORD_DOCUMENT_TYPE, true],
    ['', false],
    [undefined, false],
    ['application/pdf', false],
    [WORD_DOCUMENT_TYPE.toUpperCase(), false],
    [`${WORD_DOCUMENT_TYPE}; charset=binary`, false],
  ])('the type %j is a Word document: %s', (type, expected) => {
    expect(isWordDocument({ type })).toBe(expected);
  });

  it.each([
    [['a.pdf', 'b.docx', 'c.docx'], 'b.docx'],
    [['REPORT.DOCX'], 'REPORT.DOCX'],
    [['a.pdf', 'docx'], undefined],
    [[], undefined],
  ])('from the drop %j the document %s is taken', (names, expected) => {
    expect(pickDroppedDocument(names.map((name) => ({ name })))?.name).toBe(expected);
  });
});

describe('size lines', () => {
  it.each([
    [1_048_576, '1.00 MB', '1.00 MB'],
    [5_000, '0.00 MB', '0.00 MB'],
    [7_864_320, '7.50 MB', '7.50 MB'],
    [0, '', '0 MB'],
    [undefined, '', '0 MB'],
  ])('%s bytes: generator %j, comparison %j', (size, generator, compare) => {
    expect(generatorSizeLine(size)).toBe(generator);
    expect(compareSizeLine(size)).toBe(compare);
  });
});

describe('step states', () => {
  it.each([
    ['a complete step is finished even while current', 0, [true, false], 0, null, 'finish'],
    ['a complete step is finished while reopened', 1, [true, true], 1, 1, 'finish'],
    ['the current incomplete step is in process', 1, [true, false], 1, null, 'process'],
    ['a reopened incomplete step is in process while another is current', 1, [false, false], 0, 1, 'process'],
    ['any other step waits', 2, [true, true, false], 1, null, 'wait'],
  ] as const)('%s', (_, step, completed, current, editing, expected) => {
    expect(stepStatus(step, completed, current, editing)).toBe(expected);
  });

  it.each([
    [0, [false, false], 0, null, 'document-step-card active-step-0'],
    [1, [true, true], 0, 1, 'document-step-card completed-step-1 editing-step-1'],
    [1, [true, false], 1, 1, 'document-step-card active-step-1 editing-step-1'],
    [2, [false, false, false], 0, null, 'document-step-card'],
  ] as const)('card %s with %j, current %s, reopened %s: %s', (step, completed, current, editing, expected) => {
    expect(stepCardClass(step, completed, current, editing)).toBe(expected);
  });
});

describe('texts of completed cards and direction', () => {
  it.each([
    ['a'.repeat(100), 'a'.repeat(100)],
    ['a'.repeat(101), `${'a'.repeat(100)}...`],
    ['   ', '   '],
  ])('the summary of %j', (text, expected) => {
    expect(instructionsSummary(text)).toBe(expected);
  });

  it.each([
    ['he-IL', true],
    ['ar-SA', true],
    ['en-US', false],
    ['zh-CN', false],
    ['', false],
    [null, false],
  ])('%j is right to left: %s', (language, expected) => {
    expect(isRTLLanguage(language)).toBe(expected);
  });

  it.each([
    ['the result text', { success: false, data: { result: 'Error: API request failed with status 500', metadata: {} } }, 'Error: API request failed with status 500'],
    ['the general text for an empty result', { success: false, data: { result: '', metadata: {} } }, 'general'],
    ['the general text without a result', undefined, 'general'],
  ])('a failure panel shows %s', (_, result, message) => {
    expect(failureNotification(result as AIResult | undefined, 'general')).toEqual({ type: 'error', message, visible: true });
  });
});
