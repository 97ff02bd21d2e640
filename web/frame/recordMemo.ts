/**
 * A function of a stored record worked out once per record. Stored records
 * are never changed after they are made (a change makes a new object), so a
 * figure over the whole history after each save costs a look-up per record.
 * `generation` names what else the value depends on; when it changes,
 * everything is worked out again.
 */
export function perRecord<R extends object, T>(work: (record: R) => T, generation?: () => unknown): (record: R) => T {
  let memo = new WeakMap<R, T>();
  let seen = generation?.();
  return (record) => {
    if (generation) {
      const now = generation();
      if (now !== seen) {
        seen = now;
        memo = new WeakMap();
      }
    }
    if (memo.has(record)) return memo.get(record) as T;
    const value = work(record);
    memo.set(record, value);
    return value;
  };
}
