// One reading of the mapping between the page clock and an audio clock.

export interface ClockMapping {
  /**
   * `heard`: from the onsets of the sounds as played; `stamp`: from trusted
   * output stamps; `fallback`: current time − reported output latency.
   */
  readonly source: 'heard' | 'stamp' | 'fallback';
  /** Audio time (s) heard at page time t (ms). */
  toAudio(t: number): number;
  /** Page time (ms) at which audio time s (seconds) is heard. */
  toPage(s: number): number;
}
