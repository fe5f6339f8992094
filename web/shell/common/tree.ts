// The shell's settings merge trees the way the texts do.
export { type Tree, deepMerge, isObject } from '../../i18n/tree';
