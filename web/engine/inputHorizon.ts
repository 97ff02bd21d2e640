// Up to which page time every tap has surely been handled. A tap is judged by
// its own time stamp, but it reaches the page only when the page gets to it:
// after a stall, the frame may run before the taps queued during the stall.
// Input stamped before the previous frame has had a turn of the page to arrive.

/** Taps this young may still be on their way (bridge hop, event queue). */
export const INPUT_GRACE_MS = 100;

export class InputHorizon {
  private previousFrame: number | null = null;

  /** Called once per frame with the frame's page time; answers the horizon (page ms). */
  frame(now: number): number {
    const previous = this.previousFrame;
    this.previousFrame = now;
    if (previous === null) return -Infinity;
    return Math.min(previous, now - INPUT_GRACE_MS);
  }

  reset(): void {
    this.previousFrame = null;
  }
}

/** Seconds the clock may stand while the page runs before the round says so. */
export const CLOCK_STALL_MS = 3000;

/** Notices a clock that stands while the page clock runs on. */
export class ClockWatch {
  private last = -Infinity;
  private movedAt: number | null = null;

  /** Feeds a reading (any unit) at page time now; true once it has stood for CLOCK_STALL_MS. */
  stalled(reading: number, now: number): boolean {
    if (this.movedAt === null || reading > this.last) {
      this.last = reading;
      this.movedAt = now;
      return false;
    }
    return now - this.movedAt >= CLOCK_STALL_MS;
  }

  reset(): void {
    this.last = -Infinity;
    this.movedAt = null;
  }
}
