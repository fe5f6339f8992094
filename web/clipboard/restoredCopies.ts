// A copy an earlier run left waiting may have become a row before that run
// ended (its acknowledgement did not reach native code in time): such a copy
// is looked up in the history itself, by its time and content, before it is
// written, so that no start writes it twice, whatever the loaded list holds.
import type { ClipboardChange } from '../platform/clipboard';
import type { ReadEntry } from './read';
import { formatDate } from '../shell/common/logger';
import { executeSql } from './historyDb';
import { fitRow } from './historyWrites';
import { copiedAt } from './panelState';

/**
 * Whether the history holds the row of a restored change already. A failed
 * look (a lock another program holds) rejects: the change is then held and
 * tried again, as a failed write would be.
 */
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
