// The assessment's own timeline on its audio clock: where t = 0 falls, when
// each click sounds, and what the count-in shows.
import { readAudioClock, type ClockContext, type ClockMapping } from '../engine/audioClock';
import { leadInGain, leadInTimes } from '../engine/rhythmLeadIn';
import { ASSESSMENT_BEAT_MS, assessmentTargetTimes } from './assessmentProtocol';

/** Seconds from pressing start to the timeline's zero. */
export const COUNT_IN_SECONDS = 3.2;
export const LEAD_IN_CLICKS = 3;
export const LEAD_IN_GAIN = leadInGain;

/** Milliseconds on the assessment timeline at page time `pageMs`, by a mapping already read. */
export function timelineOn(mapping: ClockMapping, start: number, pageMs: number): number {
  return (mapping.toAudio(pageMs) - start) * 1000;
}

/** Milliseconds on the assessment timeline at page time `pageMs`, from a clock reading taken at page time `now`. */
export function timelineMs(context: ClockContext, start: number, pageMs: number, now = performance.now()): number {
  return timelineOn(readAudioClock(context, now), start, pageMs);
}

/** 3, 2 or 1 during the count-in (3 for its first 1.2 s). */
export function countInNumber(t: number): number {
  return Math.min(3, Math.max(1, Math.ceil(-t / 1000)));
}

export interface ClickSchedule {
  /** Audio times of the three lead-in clicks, earliest first. */
  leadIns: number[];
  /** Audio times of the 54 target clicks. */
  targets: number[];
}

export function assessmentClickSchedule(start: number): ClickSchedule {
  const targets = assessmentTargetTimes().map((t) => start + t / 1000);
  return { leadIns: leadInTimes(targets[0], ASSESSMENT_BEAT_MS / 1000, LEAD_IN_CLICKS), targets };
}
