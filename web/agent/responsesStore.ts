// Saved answers for the results view's "recent" tab, one store per window.
import { proxy, snapshot } from 'valtio';
import { emit } from '../platform/core';
import type { ResponseRecord } from './results';

export const RESPONSES_STORE_CHANGED = 'simple-api-responses-store-changed';

type ChangeType = 'data' | 'selection' | 'loading';

interface ResponsesState {
  responses: ResponseRecord[];
  isLoading: boolean;
  selectedResponseId: string | null;
}

const state = proxy<ResponsesState>({ responses: [], isLoading: false, selectedResponseId: null });

function changed(type: ChangeType): void {
  const { responses, isLoading, selectedResponseId } = snapshot(state);
  void emit(RESPONSES_STORE_CHANGED, { type, store: { responses, isLoading, selectedResponseId } }).catch(() => {});
}

export const simpleApiResponsesStore = {
  state,
  selectResponse(id: string | null): void {
    state.selectedResponseId = id;
    changed('selection');
  },
  getSelectedResponse(): ResponseRecord | null {
    if (state.selectedResponseId === null) return null;
    return state.responses.find((r) => r.id === state.selectedResponseId) ?? null;
  },
  addResponse(record: ResponseRecord): void {
    state.responses.unshift(record);
    changed('data');
  },
  setResponses(list: ResponseRecord[]): void {
    state.responses = list;
    changed('data');
  },
  setLoading(flag: boolean): void {
    state.isLoading = flag;
    changed('loading');
  },
  getMostRecentResponse(): ResponseRecord | null {
    return state.responses[0] ?? null;
  },
};
