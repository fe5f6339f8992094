// A copy an earlier run left waiting may have become a row before that run
// ended (its acknowledgement did not reach native code in time): such a copy
// is looked up in the history itself, by its time and content, before it is
// shown or written, so that no start writes it twice, whatever the loaded
// list holds.
import type { ClipboardChange } from '../platform/clipboard';
import type { ReadEntry } from './read';
import type { TakenChange } from './watcher';
import { formatDate } from '../shell/common/logger';
import { executeSql } from './historyDb';
import { fitRow } from './historyWrites';
import { copiedAt } from './panelState';

/** Whether the history holds the row of a restored change already; rejects while it cannot tell (a lock). */
export async function restoredRowExists(entry: ReadEntry, change: ClipboardChange): Promise<boolean> {
  if (!change.restored) return false;
  const row = fitRow(entry);
  const rows = await executeSql('SELECT id FROM history WHERE createTime = ? AND type = ? AND value = ? LIMIT 1;', [
    formatDate(copiedAt(change)),
    row.type,
    row.whole ?? row.value,
  ]);
  return (rows?.length ?? 0) > 0;
}

type Take = (entry: ReadEntry, change: ClipboardChange) => TakenChange | null | undefined | Promise<TakenChange | null | undefined>;

/**
 * `take`, except for a restored change whose row is there already: nothing
 * is shown or written for it. While the history cannot say (another program
 * holds its lock), the change waits as a write that fails: each try asks
 * again first, and only then is the copy taken in.
 */
export function skippingRestoredRows(take: Take): Take {
  return async (entry, change) => {
    if (!change.restored) return take(entry, change);
    const found = await restoredRowExists(entry, change).catch(() => undefined);
    if (found === true) return null;
    if (found === false) return take(entry, change);
    let taken: TakenChange | null | undefined;
    let asked = false;
    return {
      write: async () => {
        if (!asked) {
          if (await restoredRowExists(entry, change)) {
            asked = true;
            taken = null;
            return;
          }
          taken = await take(entry, change);
          asked = true;
        }
        await taken?.write();
      },
      drop: (error) => taken?.drop?.(error),
    };
  };
}
