// How large a Word document the wizards send: a build setting
// (TERVOX_MAX_DOCUMENT_MB), told to the user before anything is read or sent.
declare const __MAX_DOCUMENT_MB__: number;

export const MAX_DOCUMENT_MB: number = typeof __MAX_DOCUMENT_MB__ === 'number' ? __MAX_DOCUMENT_MB__ : 25;

const BYTES_PER_MB = 1024 * 1024;

/** Whether a file of `size` bytes is over the limit of `maxMb` MB. */
export const isTooLarge = (size: number | undefined, maxMb = MAX_DOCUMENT_MB): boolean =>
  typeof size === 'number' && size > maxMb * BYTES_PER_MB;
