// Tests of the platform and of links, shared by the whole front end.
import { globalStore } from '../stores/stores';

export const isMacOS = () => globalStore.env.platform === 'macos';
export const isWindows = () => globalStore.env.platform === 'windows';
export const isLinux = () => globalStore.env.platform === 'linux';

const URL_SHAPE = /^(?:\w+:)?\/\/(\S+)$/;
const LOCALHOST = /^localhost[\:?\d]*(?:[^\:?\d]\S*)?$/;
const DOMAIN = /^[^\s\.]+\.\S{2,}$/;

export function isUrl(value: unknown): boolean {
  if (typeof value !== 'string') return false;
  const m = URL_SHAPE.exec(value);
  if (!m) return false;
  return LOCALHOST.test(m[1]) || DOMAIN.test(m[1]);
}
