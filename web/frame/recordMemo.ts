/** How often, at most, `generation` is asked whether it changed. */
const GENERATION_CHECK_MS = 1000;

/**
 * A function of a stored record worked out once per record. Stored records
 * are never changed after they are made (a change makes a new object), so a
 * figure over the whole history after each save costs a look-up per record.
 * `generation` names what else the value depends on (asked at most once a
 * second, as asking may cost more than the look-up); when it changes,
 * everything is worked out again.
 */
export function perRecord<R extends object, T>(work: (record: R) => T, generation?: () => unknown): (record: R) => T {
  let memo = new WeakMap<R, T>();
  let seen = generation?.();
  let checkedAt = Date.now();
  return (record) => {
    if (generation) {
      const now = Date.now();
      if (now - checkedAt >= GENERATION_CHECK_MS || now < checkedAt) {
        checkedAt = now;
        const current = generation();
        if (current !== seen) {
          seen = current;
          memo = new WeakMap();
        }
      }
    }
    const known = memo.get(record);
    if (known !== undefined || memo.has(record)) return known as T;
    const value = work(record);
    memo.set(record, value);
    return value;
  };
}
