import { describe, expect, it } from 'vitest';
import { checkAIResult, readAIStatus } from './aiReply';

const sound = { success: true, agentType: 'summarize', data: { result: 'Text', metadata: { n: 1 } } };

describe('an AI result from outside', () => {
  it('passes a sound result as it is', () => {
    expect(checkAIResult(sound)).toEqual({ result: sound, problems: [] });
  });

  it.each([
    ['a number', 5, /the result is number/],
    ['null', null, /the result is null/],
    ['an array', [sound], /the result is array/],
    ['data missing', { success: true }, /data is undefined/],
    ['data a text', { success: true, data: 'x' }, /data is string/],
    ['the text a number', { success: true, data: { result: 7 } }, /data.result is number/],
    ['the text an object', { success: true, data: { result: { a: 1 } } }, /data.result is object/],
    ['the text null', { success: true, data: { result: null } }, /data.result is null/],
  ])('refuses %s', (_, value, why) => {
    const { result, problems } = checkAIResult(value);
    expect(result).toBeNull();
    expect(problems).toEqual([expect.stringMatching(why)]);
  });

  it.each([
    ['success a text', { ...sound, success: 'yes' }, { ...sound, success: false }, /success is string/],
    ['metadata an array', { ...sound, data: { result: 'Text', metadata: [1] } }, { ...sound, data: { result: 'Text', metadata: {} } }, /metadata is array/],
    ['metadata a number', { ...sound, data: { result: 'Text', metadata: 3 } }, { ...sound, data: { result: 'Text', metadata: {} } }, /metadata is number/],
    ['agentType an object', { ...sound, agentType: { a: 1 } }, { success: true, data: sound.data }, /agentType is object/],
  ])('mends %s with its default', (_, value, mended, why) => {
    expect(checkAIResult(value)).toEqual({ result: mended, problems: [expect.stringMatching(why)] });
  });

  it('gives absent metadata the empty object without a complaint', () => {
    expect(checkAIResult({ success: true, data: { result: 'x' } })).toEqual({ result: { success: true, data: { result: 'x', metadata: {} } }, problems: [] });
  });

  it.each([
    ['loading', 'loading'],
    ['error', 'error'],
    ['an unknown word', null],
    ['a number', null],
  ])('a status of %s', (value, expected) => {
    expect(readAIStatus(value === 'a number' ? 3 : value === 'an unknown word' ? 'busy' : value)).toBe(expected);
  });
});
