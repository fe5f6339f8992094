/**
 * A file name as its own letters order it: isolated from the line around it,
 * its direction from its first strong letter. It is never cut into Latin
 * runs as titles are: "חוזה - Acme (v1).docx" must keep "(v1).docx" beside
 * "Acme", as the file managers show it.
 */
export function FileName({ name }: { name: string }) {
  return <bdi dir="auto" className="file-name">{name}</bdi>;
}
