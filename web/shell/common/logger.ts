// The front end's one logging helper (webview console only) and the local
// time format of history entries and results.
import dayjs from 'dayjs';

export const logger = {
  action(name: string, data?: unknown): number {
    console.debug(`[ACTION START] ${name}`, data);
    return Date.now();
  },
  complete(name: string, start: number, data?: unknown): void {
    console.debug(`[ACTION COMPLETE] ${name} (${Math.round(Date.now() - start)}ms)`, data);
  },
  info(message: string, data?: unknown): void {
    console.info(`[INFO] ${message}`, data);
  },
  debug(message: string, data?: unknown): void {
    console.debug(`[DEBUG] ${message}`, data);
  },
  warn(message: string, data?: unknown): void {
    console.warn(`[WARN] ${message}`, data);
  },
  error(message: string, data?: unknown): void {
    console.error(`[ERROR] ${message}`, data);
  },
};

export function formatDate(time?: Date | number | string, pattern = 'YYYY-MM-DD HH:mm:ss'): string {
  return dayjs(time).format(pattern);
}

/** The native-log message of an unhandled rejection's reason. */
export function rejectionMessage(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  // An Error's JSON text is "{}", which tells nothing.
  if (reason instanceof Error) return `${reason.name}: ${reason.message}`;
  try {
    const text = JSON.stringify(reason);
    if (text !== undefined) return text;
  } catch {
    // Cycles and BigInts have no JSON text.
  }
  return String(reason);
}
