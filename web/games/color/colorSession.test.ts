import { colorSimilarPairs, defaultColorSettings, type ColorSettings } from './colorModel';
import { mulberry32 } from './colorRandom';
import { ColorSession, type ColorCue } from './colorSession';
import { colorFeedbackLabel, colorTimingGrade } from './colorVerdicts';

const settings = (over: Partial<ColorSettings> = {}): ColorSettings => ({ ...defaultColorSettings, ...over });
const select = (over: Partial<ColorSettings> = {}) => settings({ task: 'select', difficulty: 'custom', play: 'practice', ...over });
const cues = (session: ColorSession, n: number) => Array.from({ length: n }, (_, i) => session.cue(i) as ColorCue);
const firstCue = (session: ColorSession, ok: (c: ColorCue) => boolean) => cues(session, 64).find(ok) as ColorCue;

describe('mulberry32', () => {
  it('repeats a seed and reduces it to 32 bits', () => {
    const a = mulberry32(42);
    const b = mulberry32(42 + 4294967296);
    const values = Array.from({ length: 100 }, () => a());
    expect(values).toEqual(Array.from({ length: 100 }, () => b()));
    expect(values.every((v) => v >= 0 && v < 1)).toBe(true);
    expect(new Set(values).size).toBe(100);
    expect(mulberry32(1)()).not.toBe(mulberry32(2)());
  });
});

describe('colour verdict words', () => {
  it.each([
    { error: 25, tolerance: 75, grade: 'perfect' },
    { error: 26, tolerance: 75, grade: 'late' },
    { error: -35, tolerance: 180, grade: 'perfect' },
    { error: -36, tolerance: 180, grade: 'early' },
  ])('grades $error ms within $tolerance as $grade', ({ error, tolerance, grade }) => {
    expect(colorTimingGrade(error, tolerance)).toBe(grade);
  });

  it('names every verdict', () => {
    expect(['hit', 'held', 'falseAlarm', 'miss', 'duplicate', 'wrongSide', 'early', 'late', 'premature'].map(colorFeedbackLabel)).toEqual([
      '拍对了', '停得对', '这拍应停', '漏拍了', '重复拍击', '左右拍反了', '偏早', '偏晚', '提前预判',
    ]);
  });
});

describe('ColorSession cue generation', () => {
  it.each([
    { bpm: 54, seconds: 60, count: 54 },
    { bpm: 55, seconds: 60, count: 55 },
    { bpm: 60, seconds: 10, count: 10 },
  ])('fits $count cues into $seconds s at $bpm BPM', ({ bpm, seconds, count }) => {
    const session = new ColorSession(settings(), bpm, seconds, 1);
    expect(session.cue(count - 1)).toBeDefined();
    expect(session.cue(count)).toBeUndefined();
    expect(session.cue(-1)).toBeUndefined();
  });

  it('keeps generating without a round length', () => {
    expect(new ColorSession(settings(), 60, 0, 1).cue(5000)?.index).toBe(5000);
  });

  it('gives the same cues for the same seed', () => {
    const a = cues(new ColorSession(select({ level: 8 }), 60, 0, 77), 64);
    const b = cues(new ColorSession(select({ level: 8 }), 60, 0, 77), 64);
    const c = cues(new ColorSession(select({ level: 8 }), 60, 0, 78), 64);
    expect(a).toEqual(b);
    expect(a.map((x) => x.color)).not.toEqual(c.map((x) => x.color));
  });

  it('times a rhythm slot and its drum beat', () => {
    const cue = new ColorSession(settings(), 60, 60, 1).cue(3) as ColorCue;
    expect(cue).toMatchObject({ onsetMs: 3000, hitMs: 3650, endMs: 4000, timingTask: 'rhythm', cell: 3, hand: 'either', shouldRespond: true });
  });

  it('shows the target on every sync cue', () => {
    const list = cues(new ColorSession(settings({ task: 'sync' }), 60, 0, 5), 40);
    expect(list.every((c) => c.color === c.target && c.shouldRespond)).toBe(true);
  });

  it('places reaction onsets inside the slot and never repeats a random cell', () => {
    const list = cues(new ColorSession(settings({ task: 'reaction' }), 60, 0, 9), 200);
    for (const c of list) {
      expect(c.onsetMs).toBeGreaterThanOrEqual(c.index * 1000 + 120);
      expect(c.onsetMs).toBeLessThanOrEqual(c.index * 1000 + 350);
      expect(c.timingTask).toBe('reaction');
    }
    for (let i = 1; i < list.length; i += 1) expect(list[i].cell).not.toBe(list[i - 1].cell);
  });

  it('asks for the hand of the cell side in side mode', () => {
    const list = cues(new ColorSession(select({ input: 'sides', randomPositions: true }), 60, 0, 3), 48);
    for (const c of list) expect(c.hand).toBe(c.cell % 4 < 2 ? 'left' : 'right');
    expect(new Set(list.map((c) => c.hand))).toEqual(new Set(['left', 'right']));
  });

  it.each([
    { name: 'targetPercent 35', s: select({ targetPercent: 35 }), blocks: [2, 3, 3, 3, 3, 2, 3, 3] },
    { name: 'react without a share', s: settings({ task: 'reaction' }), blocks: [3, 3, 3, 3] },
    { name: 'inhibit without a share', s: settings({ task: 'reaction', mode: 'inhibit' }), blocks: [2, 2, 2, 2] },
    { name: 'adaptive react starts at 3 targets', s: select(), blocks: [3] },
    { name: 'adaptive inhibit starts at 2 targets', s: select({ mode: 'inhibit' }), blocks: [2] },
  ])('counts target cues per block: $name', ({ s, blocks }) => {
    const list = cues(new ColorSession(s, 60, 0, 11), blocks.length * 8);
    const counts = blocks.map((_, b) => list.slice(b * 8, b * 8 + 8).filter((c) => c.color === c.target).length);
    expect(counts).toEqual(blocks);
  });

  it('goes to the opposite rule every other 16 cues at level 10', () => {
    const list = cues(new ColorSession(select({ level: 10 }), 60, 0, 4), 64);
    expect(list.map((c) => c.mode === 'inhibit')).toEqual(list.map((c) => Math.floor(c.index / 16) % 2 === 1));
    expect(list.map((c) => c.ruleSegment)).toEqual(list.map((c) => Math.floor(c.index / 16)));
    const plain = cues(new ColorSession(select({ level: 10, alternateRules: false }), 60, 0, 4), 64);
    expect(plain.every((c) => c.mode === 'react')).toBe(true);
    expect(plain[40].ruleSegment).toBe(2);
  });

  it('changes the target every switch interval in practice, never to the same colour', () => {
    const list = cues(new ColorSession(select({ colorMode: 'dynamic', switchEvery: 4 }), 60, 0, 8), 40);
    for (let i = 1; i < list.length; i += 1) {
      if (i % 4 === 0) expect(list[i].target).not.toBe(list[i - 1].target);
      else expect(list[i].target).toBe(list[i - 1].target);
    }
  });

  it('keeps a fixed target', () => {
    const list = cues(new ColorSession(select({ colorMode: 'fixed', target: 'blue', switchEvery: 4 }), 60, 0, 8), 40);
    expect(list.every((c) => c.target === 'blue')).toBe(true);
  });

  it('keeps the look-alike colour out below level 8 and favours it from level 8', () => {
    for (const level of [5, 8]) {
      const list = cues(new ColorSession(select({ level, colorMode: 'fixed', target: 'pink' }), 60, 0, 21), 160);
      const partnerShown = list.filter((c) => c.color === colorSimilarPairs.pink).length;
      if (level < 8) expect(partnerShown).toBe(0);
      else expect(partnerShown).toBeGreaterThan(20);
      for (let i = 1; i < list.length; i += 1) {
        if (list[i].color !== list[i].target && list[i - 1].color !== list[i - 1].target) {
          // distractors never repeat back to back while the set has choices
          expect(list[i].color).not.toBe(list[i - 1].color);
        }
      }
    }
  });
});

describe('ColorSession judging', () => {
  it.each([
    { bpm: 60, tolerance: 180, inside: 180, outside: 181 },
    { bpm: 240, tolerance: 180, inside: 75, outside: 76 },
  ])('holds the rhythm window to $inside ms at $bpm BPM', ({ bpm, tolerance, inside, outside }) => {
    for (const [offset, kind] of [[inside, 'hit'], [-inside, 'hit'], [outside, 'late'], [-outside, 'early']] as const) {
      const session = new ColorSession(settings({ toleranceMs: tolerance }), bpm, 0, 1);
      const cue = session.cue(2) as ColorCue;
      expect(session.tap(cue.hitMs + offset, 'left')).toMatchObject({ kind, correct: kind === 'hit' });
    }
  });

  it('judges a second tap on a go cue as a duplicate', () => {
    const session = new ColorSession(settings(), 60, 60, 1);
    session.cue(0);
    expect(session.tap(650, 'left')?.kind).toBe('hit');
    expect(session.tap(700, 'left')).toMatchObject({ kind: 'duplicate', correct: false, timingErrorMs: 0 });
    const [trial] = session.advance(1000);
    expect(trial).toMatchObject({ feedbackKind: 'duplicate', correct: false, extraTap: true, timingErrorMs: 0, tapAtMs: 650, inputSource: 'screen' });
  });

  it('judges stop cues by whether anything was tapped', () => {
    const session = new ColorSession(select(), 60, 0, 2);
    const stop = firstCue(session, (c) => !c.shouldRespond);
    expect(session.tap(stop.hitMs, 'left')).toMatchObject({ kind: 'falseAlarm', correct: false });
    const other = firstCue(session, (c) => !c.shouldRespond && c.index > stop.index);
    const trials = session.advance(other.endMs);
    expect(trials.find((t) => t.beatIndex === other.index)).toMatchObject({ feedbackKind: 'held', correct: true, responded: false, inputSource: 'none' });
    expect(trials.find((t) => t.beatIndex === other.index)).not.toHaveProperty('hand');
  });

  it('asks for the side of the cue', () => {
    const session = new ColorSession(settings({ input: 'sides' }), 60, 0, 2);
    const cue = session.cue(2) as ColorCue;
    expect(cue.hand).toBe('right');
    expect(session.tap(cue.hitMs, 'left', 'wrist')).toMatchObject({ kind: 'wrongSide', correct: false });
    const [trial] = session.advance(3000);
    expect(trial).toMatchObject({ hand: 'left', expectedHand: 'right', inputSource: 'wrist' });
  });

  describe('reaction cues', () => {
    const setup = (requirePresentation = false) => {
      const session = new ColorSession(settings({ task: 'reaction', reactionWindowMs: 400 }), 60, 0, 6, 0, requirePresentation);
      const cue = firstCue(session, (c) => c.shouldRespond);
      return { session, cue };
    };

    it.each([
      { after: 79, kind: 'premature', correct: false },
      { after: 80, kind: 'hit', correct: true },
      { after: 401, kind: 'late', correct: false },
    ])('a tap $after ms after the monster shows is $kind', ({ after, kind, correct }) => {
      const { session, cue } = setup();
      session.markPresented(cue.index, cue.onsetMs + 10);
      const shown = cue.onsetMs + 10;
      expect(session.tap(shown + after, 'left')).toMatchObject({ kind, correct });
      const trial = session.advance(cue.endMs).at(-1);
      expect(trial).toMatchObject({ presentedAtMs: Math.round(shown), expectedAtMs: Math.round(shown), premature: kind === 'premature' });
      expect(trial?.reactionTimeMs).toBe(Math.round(after));
    });

    it('counts a reaction after the last 8 per cent of the slot as late', () => {
      const session = new ColorSession(settings({ task: 'reaction', reactionWindowMs: 2500 }), 60, 0, 6);
      const cue = firstCue(session, (c) => c.shouldRespond);
      expect(session.tap(cue.endMs - 80, 'left')?.kind).toBe('late');
    });

    it('treats an unseen cue as unseen when presentation is required', () => {
      const { session, cue } = setup(true);
      expect(session.tap(cue.onsetMs + 200, 'left')?.kind).toBe('premature');
      const trial = session.advance(cue.endMs).at(-1);
      expect(trial).toMatchObject({ feedbackKind: 'premature', expectedAtMs: Math.round(cue.onsetMs), reactionTimeMs: 0, timingErrorMs: 0 });
      expect(trial).not.toHaveProperty('presentedAtMs');
      const silent = setup(true);
      const untapped = silent.session.advance(silent.cue.endMs).at(-1);
      expect(untapped?.feedbackKind).toBe('miss');
    });

    it('records only the first presentation inside the slot', () => {
      const { session, cue } = setup();
      session.markPresented(cue.index, cue.onsetMs - 1);
      session.markPresented(cue.index, cue.onsetMs + 30);
      session.markPresented(cue.index, cue.onsetMs + 60);
      session.tap(cue.onsetMs + 230, 'left');
      expect(session.advance(cue.endMs).at(-1)?.reactionTimeMs).toBe(200);
    });
  });

  it('drops taps for judged cues, before 0 and after the round', () => {
    const session = new ColorSession(settings(), 60, 10, 1);
    session.advance(2000);
    expect(session.tap(1500, 'left')).toBeUndefined();
    expect(session.tap(-1, 'left')).toBeUndefined();
    expect(session.tap(10000, 'left')).toBeUndefined();
    expect(session.tap(Number.NaN, 'left')).toBeUndefined();
  });

  it('keeps a cue open for late reports during the settle time', () => {
    const session = new ColorSession(settings(), 60, 0, 1, 250);
    session.cue(0);
    expect(session.advance(1200)).toEqual([]);
    expect(session.tap(900, 'left')?.kind).toBe('late');
    const [trial] = session.advance(1250);
    expect(trial).toMatchObject({ beatIndex: 0, responded: true, tapAtMs: 900 });
  });

  it('judges each cue once, in order, and keeps elapsed time within the round', () => {
    const session = new ColorSession(settings(), 60, 5, 1);
    expect(session.advance(2500).map((t) => t.beatIndex)).toEqual([0, 1]);
    expect(session.advance(2400)).toEqual([]);
    expect(session.advance(99999).map((t) => t.beatIndex)).toEqual([2, 3, 4]);
    expect(session.elapsedMs).toBe(5000);
    expect(session.trials).toHaveLength(5);
    expect(session.advance(Number.NaN)).toEqual([]);
  });

  it('writes the trial fields in record order', () => {
    const session = new ColorSession(settings(), 60, 0, 1);
    session.cue(0);
    session.tap(640, 'left');
    const [trial] = session.advance(1000);
    expect(Object.keys(trial)).toEqual([
      'id', 'beatIndex', 'cell', 'color', 'target', 'feedbackKind', 'colorMode', 'shouldRespond', 'responded', 'hand',
      'expectedHand', 'extraTap', 'expectedAtMs', 'tapAtMs', 'timingErrorMs', 'correct', 'reactionTimeMs', 'timingTask',
      'trainingTask', 'premature', 'ruleSegment', 'presentedAtMs', 'answeredAt', 'inputSource',
    ]);
    expect(trial).toMatchObject({ expectedAtMs: 650, timingErrorMs: -10, correct: true, presentedAtMs: 0 });
  });
});

describe('adaptive go ratio', () => {
  const goPerBlock = (session: ColorSession, block: number) => {
    const list = cues(session, block * 8 + 8).slice(block * 8);
    return list.filter((c) => c.shouldRespond).length;
  };
  const play = (session: ColorSession, upTo: number, right: boolean) => {
    for (let i = session.resolved; i < upTo; i += 1) {
      const cue = session.cue(i) as ColorCue;
      if (cue.shouldRespond === right) session.tap(cue.hitMs, 'left');
    }
    session.advance(upTo * session.intervalMs);
  };

  it.each([
    { mode: 'react', start: 3, right: true, second: 4, third: 5 },
    { mode: 'inhibit', start: 6, right: false, second: 5, third: 4 },
  ])('moves the go share from $start under $mode', ({ mode, start, right, second, third }) => {
    const session = new ColorSession(select({ mode }), 60, 0, 13);
    expect(goPerBlock(session, 0)).toBe(start);
    play(session, 8, right);
    expect(goPerBlock(session, 1)).toBe(second);
    play(session, 16, right);
    expect(goPerBlock(session, 2)).toBe(third);
  });

  it('stays between 3 and 6', () => {
    const session = new ColorSession(select(), 60, 0, 13);
    for (let block = 1; block <= 6; block += 1) {
      play(session, block * 8, true);
      expect(goPerBlock(session, block)).toBe(Math.min(6, 3 + block));
    }
    const low = new ColorSession(select(), 60, 0, 13);
    play(low, 8, false);
    expect(goPerBlock(low, 1)).toBe(3);
  });

  it('stays put before eight trials are judged', () => {
    const session = new ColorSession(select(), 60, 0, 13);
    cues(session, 16);
    expect(goPerBlock(session, 1)).toBe(3);
  });
});
