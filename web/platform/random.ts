// Random texts for ids, suffixes and boundaries: one picker for all of them,
// drawn from the secure generator unless a caller hands in its own.

/** `length` characters of `alphabet`; `random` gives numbers in [0, 1). */
export function randomText(length: number, alphabet: string, random?: () => number): string {
  const draws = random
    ? Array.from({ length }, random)
    : Array.from(crypto.getRandomValues(new Uint32Array(length)), (n) => n / 2 ** 32);
  // A handed-in generator that answers 1 still picks within the alphabet.
  return draws.map((r) => alphabet[Math.min(alphabet.length - 1, Math.floor(r * alphabet.length))]).join('');
}
