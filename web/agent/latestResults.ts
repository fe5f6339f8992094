// The last answer and status the AI client broadcast, from any window, kept
// for the whole life of the page. The results view exists only while it is
// on screen; without this an answer that arrived while another view was
// shown would never be seen.
import { getCurrentResponse, getCurrentStatus, listenAIResponses, listenAIStatus, type AIRequestStatus, type AIResult } from '../ai';

let heardResponse: AIResult | null = null;
let heardStatus: AIRequestStatus | null = null;
let following: Promise<void> | null = null;

/** Starts keeping the broadcast answer and status; once per page. */
export function followAgentResults(): Promise<void> {
  following ??= (async () => {
    await listenAIResponses((response) => {
      heardResponse = response;
    });
    await listenAIStatus((status) => {
      heardStatus = status;
    });
  })();
  return following;
}

/** What a results view starts with: the last broadcast answer, else this window's own. */
export const latestResponse = (): AIResult | null => heardResponse ?? getCurrentResponse();
export const latestStatus = (): AIRequestStatus => heardStatus ?? getCurrentStatus();

/** For tests: forget what was heard. */
export function forgetLatestResults(): void {
  heardResponse = null;
  heardStatus = null;
  following = null;
}
