/** The user-facing text of a failure: an Error's message or a thrown text; undefined when it has none. */
export function messageOf(failure: unknown): string | undefined {
  if (failure instanceof Error) return failure.message || undefined;
  if (typeof failure === 'string') return failure || undefined;
  return undefined;
}
