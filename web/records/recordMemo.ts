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

/** How many recent histories `perHistory` answers from. */
const RECENT_HISTORIES = 2;

function sameRecords<R>(a: readonly R[], b: readonly R[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * A function of a whole history, remembered for the last few lists it was
 * given: a list of the same records in the same order (a new array after each
 * reload, or the history without the round just saved) is answered without
 * walking the records again. The answer is shared: callers must not change it.
 * `generation` names what else the answer depends on; when it changes, the
 * remembered answers are dropped.
 */
export function perHistory<R, T>(work: (records: readonly R[]) => T, generation?: () => unknown): (records: readonly R[]) => T {
  const recent: Array<{ records: readonly R[]; value: T }> = [];
  let seen = generation?.();
  return (records) => {
    const current = generation?.();
    if (current !== seen) {
      seen = current;
      recent.length = 0;
    }
    const known = recent.find((entry) => sameRecords(entry.records, records));
    if (known) return known.value;
    const value = work(records);
    recent.unshift({ records, value });
    recent.length = Math.min(recent.length, RECENT_HISTORIES);
    return value;
  };
}
