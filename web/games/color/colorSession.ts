// The engine of one colour-cue round. It owns no clock and no screen: the game
// feeds it round times and taps; it generates cues from a seed, attributes taps
// to cues, judges each cue once its time is over and turns it into a trial.
import {
  colorAlternatesRules, colorLevelOf, colorPalette, colorSimilarPairs, colorTaskOf, normalizeColorSettings,
  type ColorRule, type ColorSettings, type ColorTask, type NormalColorSettings,
} from './colorModel';
import { mulberry32 } from './colorRandom';
import type { ColorVerdict } from './colorVerdicts';

export type ColorHand = 'left' | 'right';
export type ColorCueHand = ColorHand | 'either';

export interface ColorCue {
  index: number;
  cell: number;
  color: string;
  target: string;
  mode: ColorRule;
  shouldRespond: boolean;
  hand: ColorCueHand;
  onsetMs: number;
  hitMs: number;
  endMs: number;
  timingTask: 'reaction' | 'rhythm';
  trainingTask: ColorTask;
  ruleSegment: number;
}

export interface ColorResponse {
  at: number;
  hand: ColorHand;
  source: string;
}

/** A judged cue as records store it (a type alias, so it fits the records' open trial shape). */
export type ColorTrial = {
  id: string;
  beatIndex: number;
  cell: number;
  color: string;
  target: string;
  feedbackKind: ColorVerdict;
  colorMode: ColorRule;
  shouldRespond: boolean;
  responded: boolean;
  hand?: ColorHand;
  expectedHand: ColorCueHand;
  extraTap: boolean;
  expectedAtMs: number;
  tapAtMs: number;
  timingErrorMs: number;
  correct: boolean;
  reactionTimeMs: number;
  timingTask: 'reaction' | 'rhythm';
  trainingTask: ColorTask;
  premature: boolean;
  ruleSegment: number;
  presentedAtMs?: number;
  answeredAt: string;
  inputSource: string;
};

export interface ColorDecision {
  kind: ColorVerdict;
  correct: boolean;
  /** First tap minus the expected time, unrounded; 0 without a tap. */
  error: number;
  expectedMs: number;
  presentedMs: number;
  premature: boolean;
}

export interface ColorTapResult {
  cue: ColorCue;
  correct: boolean;
  kind: ColorVerdict;
  timingErrorMs: number;
}

export const colorGoRatioLimits = { min: 3, max: 6, window: 16, high: 85, low: 70 } as const;

/** Reaction taps sooner than this after the monster shows are guesses. */
const PREMATURE_MS = 79.999;
const CELLS = 12;

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

export class ColorSession {
  readonly config: NormalColorSettings;
  readonly intervalMs: number;
  readonly durationMs: number;
  /** How long a cue stays open after its slot for taps still on their way; the game keeps it to its input's hold-back. */
  settleMs: number;
  readonly requirePresentation: boolean;
  readonly trials: ColorTrial[] = [];
  resolved = 0;
  elapsedMs = 0;

  private readonly task: ColorTask;
  private readonly random: () => number;
  private readonly cues: ColorCue[] = [];
  private targetBlock: boolean[] = [];
  private distractorSet: string[] = [];
  private distractorTarget: string | undefined;
  private goEighths: number;
  private readonly presented = new Map<number, number>();
  private readonly responses = new Map<number, ColorResponse[]>();
  /** The last cue looked at for a miss before its judgement. */
  private missesSeenThrough = -1;

  constructor(settings: ColorSettings, tempo: number, seconds: number, seed: number, settle = 0, requirePresentation = false) {
    this.config = normalizeColorSettings(settings);
    this.task = colorTaskOf(this.config);
    const bpm = Number.isFinite(tempo) ? clamp(tempo, 20, 240) : 60;
    this.intervalMs = 60000 / bpm;
    this.durationMs = Number.isFinite(seconds) && seconds > 0 ? seconds * 1000 : Number.POSITIVE_INFINITY;
    this.settleMs = Number.isFinite(settle) ? clamp(settle, 0, 250) : 0;
    this.requirePresentation = requirePresentation;
    this.random = mulberry32(seed);
    this.goEighths = this.config.mode === 'inhibit' ? 6 : 3;
  }

  /** Cues that fit the round; unbounded without a round length. */
  get cueCount(): number {
    return Number.isFinite(this.durationMs) ? Math.floor((this.durationMs + 0.001) / this.intervalMs) : Number.POSITIVE_INFINITY;
  }

  /** Cues between target changes; 0 when the target never changes during the round. */
  get switchInterval(): number {
    const { config, task } = this;
    const level = colorLevelOf(config.level);
    const switching = task !== 'sync' && config.colorMode === 'dynamic' && (config.play === 'practice' || level.switchEvery > 0);
    if (!switching) return 0;
    return config.play === 'practice' ? config.switchEvery : level.switchEvery;
  }

  get adaptive(): boolean {
    return this.task === 'select' && this.config.targetPercent === undefined;
  }

  /** The cue of a slot, generating every earlier one first; nothing beyond the round. */
  cue(index: number): ColorCue | undefined {
    if (!Number.isInteger(index) || index < 0) return undefined;
    if ((index + 1) * this.intervalMs > this.durationMs + 0.001) return undefined;
    while (this.cues.length <= index) this.cues.push(this.generate(this.cues.length));
    return this.cues[index];
  }

  markPresented(index: number, time: number): void {
    const cue = this.cues[index];
    if (!cue || !Number.isFinite(time) || time < cue.onsetMs || time >= cue.endMs) return;
    if (!this.presented.has(index)) this.presented.set(index, time);
  }

  /** Judges every cue whose slot and settle time are over; returns the new trials. */
  advance(time: number): ColorTrial[] {
    if (!Number.isFinite(time)) return [];
    const reached = Math.min(time, this.durationMs);
    if (reached > this.elapsedMs) this.elapsedMs = reached;
    const fresh: ColorTrial[] = [];
    while ((this.resolved + 1) * this.intervalMs + this.settleMs <= time) {
      const cue = this.cue(this.resolved);
      if (!cue) break;
      fresh.push(this.resolve(cue));
    }
    return fresh;
  }

  /** When a tap can no longer fall in the cue's window (round ms). */
  windowEndMs(cue: ColorCue): number {
    if (cue.timingTask === 'rhythm') return cue.hitMs + Math.min(this.config.toleranceMs, 0.3 * this.intervalMs);
    const presented = this.presented.get(cue.index) ?? (this.requirePresentation ? Number.POSITIVE_INFINITY : cue.onsetMs);
    return Math.min(cue.endMs - 0.08 * this.intervalMs, presented + this.config.reactionWindowMs);
  }

  /**
   * Go cues not yet judged and not tapped whose window had closed by `time`,
   * each told once: misses, unless a late tap still comes in their slot.
   */
  missesDue(time: number): ColorCue[] {
    const due: ColorCue[] = [];
    for (let i = Math.max(this.resolved, this.missesSeenThrough + 1); i < this.cues.length; i += 1) {
      const cue = this.cues[i];
      if (!(this.windowEndMs(cue) <= time)) break;
      this.missesSeenThrough = i;
      if (cue.shouldRespond && !this.responses.has(i)) due.push(cue);
    }
    return due;
  }

  tap(time: number, hand: ColorHand, source = 'screen'): ColorTapResult | undefined {
    if (!Number.isFinite(time) || time < 0 || time >= this.durationMs) return undefined;
    this.advance(time);
    const index = Math.floor(time / this.intervalMs);
    if (index < this.resolved) return undefined;
    const cue = this.cue(index);
    if (!cue) return undefined;
    const list = this.responses.get(index) ?? [];
    list.push({ at: time, hand, source });
    this.responses.set(index, list);
    const decision = this.decision(cue);
    return { cue, correct: decision.correct, kind: decision.kind, timingErrorMs: decision.error };
  }

  decision(cue: ColorCue): ColorDecision {
    const taps = this.responses.get(cue.index) ?? [];
    const first = taps[0];
    const recorded = this.presented.get(cue.index);
    const presentedMs = recorded ?? (this.requirePresentation ? Number.POSITIVE_INFINITY : cue.onsetMs);
    const reaction = cue.timingTask === 'reaction';
    const expectedMs = reaction ? presentedMs : cue.hitMs;
    const error = first ? first.at - expectedMs : 0;
    const tolerance = Math.min(this.config.toleranceMs, 0.3 * this.intervalMs);
    const premature = reaction && first !== undefined && first.at - presentedMs < PREMATURE_MS;
    const inWindow =
      first !== undefined &&
      (reaction
        ? !premature && first.at < Math.min(cue.endMs - 0.08 * this.intervalMs, presentedMs + this.config.reactionWindowMs)
        : Math.abs(error) <= tolerance);
    const handOk = first !== undefined && (cue.hand === 'either' || cue.hand === first.hand);

    let kind: ColorVerdict;
    let correct: boolean;
    if (cue.shouldRespond) {
      correct = inWindow && handOk && taps.length === 1;
      if (!first) kind = 'miss';
      else if (taps.length > 1) kind = 'duplicate';
      else if (premature) kind = 'premature';
      else if (!handOk) kind = 'wrongSide';
      else if (inWindow) kind = 'hit';
      else kind = error < 0 ? 'early' : 'late';
    } else {
      correct = taps.length === 0;
      kind = correct ? 'held' : 'falseAlarm';
    }
    return { kind, correct, error, expectedMs, presentedMs, premature };
  }

  resolve(cue: ColorCue): ColorTrial {
    const taps = this.responses.get(cue.index) ?? [];
    const first = taps[0];
    const d = this.decision(cue);
    const reaction = cue.timingTask === 'reaction';
    const trial: ColorTrial = {
      id: crypto.randomUUID(),
      beatIndex: cue.index,
      cell: cue.cell,
      color: cue.color,
      target: cue.target,
      feedbackKind: d.kind,
      colorMode: cue.mode,
      shouldRespond: cue.shouldRespond,
      responded: taps.length > 0,
      ...(first ? { hand: first.hand } : {}),
      expectedHand: cue.hand,
      extraTap: taps.length > 1,
      expectedAtMs: Math.round(Number.isFinite(d.expectedMs) ? d.expectedMs : cue.onsetMs),
      tapAtMs: Math.round(first ? first.at : cue.endMs),
      timingErrorMs: first && Number.isFinite(d.error) ? Math.round(d.error) : 0,
      correct: d.correct,
      reactionTimeMs:
        reaction && first && Number.isFinite(d.presentedMs) ? Math.max(0, Math.round(first.at - d.presentedMs)) : 0,
      timingTask: cue.timingTask,
      trainingTask: cue.trainingTask,
      premature: d.premature,
      ruleSegment: cue.ruleSegment,
      ...(Number.isFinite(d.presentedMs) ? { presentedAtMs: Math.round(d.presentedMs) } : {}),
      answeredAt: new Date().toISOString(),
      inputSource: first?.source ?? 'none',
    };
    this.trials.push(trial);
    this.resolved = cue.index + 1;
    this.responses.delete(cue.index);
    this.presented.delete(cue.index);
    return trial;
  }

  private generate(i: number): ColorCue {
    const { config, task } = this;
    const level = colorLevelOf(config.level);
    const previous = this.cues[i - 1];

    // 1. Target.
    let target = previous ? previous.target : config.target;
    const interval = this.switchInterval;
    if ((i === 0 && config.colorMode !== 'fixed') || (interval > 0 && i > 0 && i % interval === 0)) {
      const candidates = config.palette.filter((id) => id !== previous?.target);
      const r = this.random();
      if (candidates.length > 0) target = candidates[Math.floor(r * candidates.length)];
    }

    // 2. Rule.
    const opposite: ColorRule = config.mode === 'react' ? 'inhibit' : 'react';
    const mode: ColorRule = colorAlternatesRules(config) && Math.floor(i / 16) % 2 === 1 ? opposite : config.mode;

    // 3. Block of eight target flags.
    if (i % 8 === 0) this.makeBlock(i, mode);

    // 4. Target shown.
    const showsTarget = task === 'sync' || this.targetBlock[i % 8];

    // 5. Distractors.
    const partner = colorSimilarPairs[target];
    if (target !== this.distractorTarget) this.buildDistractors(target, partner, level.level, level.distractors);

    // 6. Colour.
    let color = target;
    if (!showsTarget) {
      const set = this.distractorSet;
      const choices = set.length > 1 ? set.filter((id) => id !== previous?.color) : set;
      let picked: string | undefined;
      if (level.level >= 8 && choices.includes(partner) && this.random() < 0.35) picked = partner;
      color = picked ?? choices[Math.floor(this.random() * choices.length)];
    }

    // 7. Cell.
    let cell = i % CELLS;
    if (config.randomPositions || level.level >= 9 || task === 'reaction') {
      cell = Math.floor(this.random() * CELLS);
      if (previous && cell === previous.cell) cell = (cell + 1 + Math.floor(this.random() * (CELLS - 1))) % CELLS;
    }

    // 8. Hand.
    const sides = config.input === 'sides' || level.level >= 9;
    const hand: ColorCueHand = sides ? (cell % 4 < 2 ? 'left' : 'right') : 'either';

    // 9. Onset.
    const onsetMs = task === 'reaction' ? (i + 0.12 + 0.23 * this.random()) * this.intervalMs : i * this.intervalMs;

    // 10. Go or stop.
    const shouldRespond = task === 'sync' || (mode === 'react' ? showsTarget : !showsTarget);

    return {
      index: i,
      cell,
      color,
      target,
      mode,
      shouldRespond,
      hand,
      onsetMs,
      hitMs: (i + 0.65) * this.intervalMs,
      endMs: (i + 1) * this.intervalMs,
      timingTask: task === 'reaction' ? 'reaction' : 'rhythm',
      trainingTask: task,
      ruleSegment: task !== 'sync' && level.level === 10 ? Math.floor(i / 16) : 0,
    };
  }

  private makeBlock(i: number, mode: ColorRule): void {
    let count: number;
    if (this.adaptive) {
      if (i > 0) this.adaptGoRatio();
      count = mode === 'react' ? this.goEighths : 8 - this.goEighths;
    } else if (this.task === 'select' && this.config.targetPercent !== undefined) {
      const p = this.config.targetPercent;
      count = Math.floor(((i + 8) * p) / 100) - Math.floor((i * p) / 100);
    } else {
      count = mode === 'react' ? 3 : 2;
    }
    const flags = Array.from({ length: 8 }, (_, k) => k < count);
    this.shuffle(flags);
    this.targetBlock = flags;
  }

  private adaptGoRatio(): void {
    const { min, max, window, high, low } = colorGoRatioLimits;
    const recent = this.trials.slice(-window);
    if (recent.length < 8) return;
    const accuracy = (recent.filter((t) => t.correct).length / recent.length) * 100;
    if (accuracy >= high) this.goEighths = Math.min(max, this.goEighths + 1);
    else if (accuracy < low) this.goEighths = Math.max(min, this.goEighths - 1);
  }

  private buildDistractors(target: string, partner: string | undefined, level: number, distractors: number): void {
    let pool = this.config.palette.filter((id) => id !== target);
    if (level < 8 && partner !== undefined && pool.includes(partner) && pool.length > 1) {
      pool = pool.filter((id) => id !== partner);
    }
    this.shuffle(pool);
    const set = pool.slice(0, Math.max(1, distractors));
    if (level >= 8 && partner !== undefined && this.config.palette.includes(partner) && !set.includes(partner) && set.length > 0) {
      set[set.length - 1] = partner;
    }
    if (set.length === 0) {
      const fallback = colorPalette.find((c) => c.id !== target);
      if (fallback) set.push(fallback.id);
    }
    this.distractorSet = set;
    this.distractorTarget = target;
  }

  /** Fisher-Yates from the last position down to 1. */
  private shuffle<T>(items: T[]): void {
    for (let k = items.length - 1; k >= 1; k -= 1) {
      const j = Math.floor(this.random() * (k + 1));
      [items[k], items[j]] = [items[j], items[k]];
    }
  }
}
