// Every sound a round scheduled, so teardown can stop them; sounds well past
// their end are forgotten so an open-ended round does not grow without bound.
import { stopNodes } from './audioContexts';

/** Longest sound of a beat (a chord) plus a margin, in seconds. */
const FORGET_AFTER_SECONDS = 2;

export class SoundLedger {
  private groups: Array<{ time: number; nodes: AudioScheduledSourceNode[] }> = [];
  private head = 0;

  add(time: number, nodes: AudioScheduledSourceNode[]): void {
    if (nodes.length > 0) this.groups.push({ time, nodes });
  }

  /** Forgets groups scheduled more than 2 s before audio time now (in insertion order). */
  forgetBefore(now: number): void {
    while (this.head < this.groups.length && this.groups[this.head].time < now - FORGET_AFTER_SECONDS) {
      this.head += 1;
    }
    if (this.head > 64 && this.head * 2 > this.groups.length) {
      this.groups = this.groups.slice(this.head);
      this.head = 0;
    }
  }

  get size(): number {
    return this.groups.length - this.head;
  }

  stopAll(): void {
    for (let i = this.head; i < this.groups.length; i += 1) stopNodes(this.groups[i].nodes);
    this.groups = [];
    this.head = 0;
  }
}
