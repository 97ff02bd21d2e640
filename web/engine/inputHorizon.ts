// Up to which page time every tap has surely been handled. A tap is judged by
// its own time stamp, but it reaches the page only later: a wrist tap by the
// sensor's latency after its time, and any tap only when the page gets to it
// (bridge hop, event queue). After a stall the frame may run before the taps
// queued during the stall: only input stamped before the previous frame has
// had a turn of the page to arrive then.
import { MAX_WRIST_LATENCY_MS } from './wristTap';

/** Taps this young may still be on their way (bridge hop, event queue). */
export const INPUT_GRACE_MS = 100;
/** Beyond the recent wait of the host's messages, a press may come this much later still. */
export const LAG_MARGIN_MS = 50;

/** A frame this long after the one before follows a stall, not a slow page (6 fps is a frame of 167 ms). */
export const STALL_FRAME_GAP_MS = 250;
/** The latencies of this many recent wrist taps make up the sensor's. */
const WRIST_TAPS_KEPT = 8;

export type TapInput = 'keyboard' | 'screen' | 'wrist';

/**
 * How late the taps of the input in use reach the page after their own time.
 * The input in use is the one that tapped last; before any tap it is the
 * slowest that could tap: a wrist sensor, while one is heard, whose latency is
 * taken at its most until its taps tell it.
 */
export class InputLatency {
  private lastInput: TapInput | null = null;
  private wristLatencies: number[] = [];

  constructor(private wristLive = false) {}

  /** Whether wrist taps can reach the round (the page hears a sensor). */
  setWristLive(live: boolean): void {
    this.wristLive = live;
  }

  /** A tap of this input reached the page; a wrist tap brings its sensor's latency (ms). */
  note(input: TapInput, latencyMs?: number): void {
    this.lastInput = input;
    if (input !== 'wrist') return;
    const latency = typeof latencyMs === 'number' && Number.isFinite(latencyMs)
      ? Math.min(MAX_WRIST_LATENCY_MS, Math.max(0, latencyMs))
      : 0;
    this.wristLatencies = [...this.wristLatencies.slice(1 - WRIST_TAPS_KEPT), latency];
  }

  get ms(): number {
    const wrist = this.wristLatencies.length > 0 ? Math.max(...this.wristLatencies) : MAX_WRIST_LATENCY_MS;
    if (this.lastInput === null) return this.wristLive ? wrist : 0;
    return this.lastInput === 'wrist' ? wrist : 0;
  }
}

export class InputHorizon {
  private previousFrame: number | null = null;

  /**
   * `pendingSince` answers the earliest press known to be on its way (the
   * host saw it reach the window): a page that draws a heavy scene may handle
   * a key seconds after it was pressed, and its tap must still find its beat
   * open. When the host's own word queues as long, `messageLagMs` tells it.
   */
  constructor(
    readonly latency: InputLatency = new InputLatency(),
    private readonly pendingSince: () => number | null = () => null,
    /** How long the host's messages, which queue with the page's input, waited lately (ms). */
    private readonly messageLagMs: () => number = () => 0,
  ) {}

  /** How long a judgement waits for the taps of the input in use (ms). */
  get holdBackMs(): number {
    return Math.max(INPUT_GRACE_MS, this.messageLagMs() + LAG_MARGIN_MS) + this.latency.ms;
  }

  /** Called once per frame with the frame's page time; answers the horizon (page ms). */
  frame(now: number): number {
    const previous = this.previousFrame;
    this.previousFrame = now;
    if (previous === null) return -Infinity;
    const held = now - this.holdBackMs;
    const horizon = now - previous > STALL_FRAME_GAP_MS ? Math.min(previous, held) : held;
    const pending = this.pendingSince();
    return pending === null ? horizon : Math.min(horizon, pending - 1);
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
