// A round that started at `roundStartedAt` and ends 9.123 s later, for the
// tests of record builders: registers fake timers around each test of the
// calling file or block.
export const roundStartedAt = '2026-01-31T08:05:00.000Z';
export const roundEndedAt = '2026-01-31T08:05:09.123Z';

export function endRoundsAfterNineSeconds(): void {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(roundEndedAt));
  });
  afterEach(() => vi.useRealTimers());
}
