import { latinRuns } from '../common/bidi';

/** A text whose Latin runs read as written inside a right-to-left line. */
export function MixedText({ text }: { text: string }) {
  return <>{latinRuns(text).map((s, i) => (s.latin ? <bdi key={i} dir="ltr">{s.text}</bdi> : s.text))}</>;
}
