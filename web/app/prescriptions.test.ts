import { correctThresholdMs } from '../engine/rhythmTiming';
import {
  buildPrescription, levelWindowMs, predictedAccuracy, prescriptionDoneToday, prescriptionHint, updatePrescriptionProgress,
  type Prescription, type PrescriptionItem, type PrescriptionProfile,
} from './prescriptions';
import { record, trialsAt } from '../records/testing/testRecords';

const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);
const made = local(2026, 4, 1, 10);

function profile(fields: Partial<PrescriptionProfile> = {}): PrescriptionProfile {
  return { type: 'steady', band: 'adult', meanMs: 0, sdMs: 30, missRate: 0, errorsMs: [10, -20, 30, 79], ...fields };
}

/** `inside` errors of 10 ms and the rest at `outside` ms, 100 in all. */
const errors = (inside: number, outside: number) => Array.from({ length: 100 }, (_, i) => (i < inside ? 10 : outside));

describe('predictedAccuracy', () => {
  it.each([
    [[], 0, 150, 0],
    [[10, 200], 0, 150, 50],
    [[-150, 150, 151], 0, 150, 67],
    [[10, 20], 25, 80, 75],
  ])('errors %j with %s%% missed at ±%s ms give %s', (errs, missRate, windowMs, expected) => {
    expect(predictedAccuracy(errs, missRate, windowMs)).toBe(expected);
  });

  it('uses the engine’s correct threshold as the judging window', () => {
    for (const level of [1, 2, 3] as const) expect(levelWindowMs[level]).toBe(correctThresholdMs(level));
  });
});

describe('buildPrescription', () => {
  it.each([
    ['a lost child', profile({ type: 'lost', band: 'child', errorsMs: [] }), { level: 1, bpm: 48, seconds: 30, predicted: 0 }],
    ['a steady adult within 80 ms', profile(), { level: 3, bpm: 72, seconds: 60, predicted: 100 }],
    ['exactly 70 at level 3', profile({ errorsMs: errors(70, 100) }), { level: 3, bpm: 72, seconds: 60, predicted: 70 }],
    ['69 at level 3 falls to level 2', profile({ errorsMs: errors(69, 100) }), { level: 2, bpm: 72, seconds: 60, predicted: 100 }],
    ['predicted 49 lowers the tempo', profile({ type: 'rush', errorsMs: errors(49, 300) }), { level: 1, bpm: 60, predicted: 49 }],
    ['predicted 50 keeps it', profile({ type: 'rush', errorsMs: errors(50, 300) }), { level: 1, bpm: 66, predicted: 50 }],
    ['a senior unsteady', profile({ type: 'unsteady', band: 'senior', errorsMs: errors(80, 300) }), { level: 3, bpm: 54, seconds: 45 }],
    ['a senior unsteady below 50', profile({ type: 'unsteady', band: 'senior', errorsMs: errors(10, 300) }), { level: 1, bpm: 48 }],
    ['a teen dragging', profile({ type: 'drag', band: 'teen', errorsMs: errors(90, 300) }), { level: 3, bpm: 66, seconds: 60 }],
    ['a senior steady', profile({ band: 'senior' }), { bpm: 66, seconds: 45 }],
    ['misses lower the prediction', profile({ missRate: 40 }), { level: 1, bpm: 72, predicted: 60 }],
  ])('%s', (_name, given, expected) => {
    const p = buildPrescription('p1', given, made);
    const { level, bpm, seconds } = p.items[0];
    expect({ level, bpm, seconds, predicted: p.basis?.predicted }).toMatchObject(expected);
    expect(p.items.every((i) => i.level === level && i.bpm === bpm && i.seconds === seconds)).toBe(true);
  });

  it.each([
    ['lost', ['rhythmFruit', 'rhythm', 'rhythmDrum']],
    ['rush', ['rhythm', 'rhythmDrum', 'rhythmCannon']],
    ['drag', ['rhythmFruit', 'rhythmBasketball', 'rhythm']],
    ['unsteady', ['rhythm', 'rhythmDrum', 'rhythmCannon']],
    ['steady', ['rhythmSoccer', 'rhythmPaintball', 'rhythmBasketball']],
  ] as const)('plans the games of a %s profile', (type, tasks) => {
    expect(buildPrescription('p1', profile({ type }), made).items.map((i) => i.task)).toEqual(tasks);
  });

  it('records who, when and the basis', () => {
    const p = buildPrescription('p9', profile({ type: 'rush', meanMs: -92, sdMs: 41, missRate: 8 }), made);
    expect(p).toMatchObject({
      participantId: 'p9',
      type: 'rush',
      createdAt: made.toISOString(),
      basis: { medianMs: -92, sdMs: 41, missRate: 8, band: 'adult' },
    });
    expect(p.items[0].why).toBe('纯听鼓声，练「等到点再拍」');
  });
});

function prescribed(items: Array<Partial<PrescriptionItem>>, fields: Partial<Prescription> = {}): Prescription {
  return {
    participantId: 'p1',
    type: 'rush',
    createdAt: made.toISOString(),
    items: items.map((i) => ({ task: 'rhythm', bpm: 60, level: 2, seconds: 45, why: '原因', ...i })),
    basis: { medianMs: 0, sdMs: 20, missRate: 0, band: 'adult', predicted: 80 },
    ...fields,
  };
}

describe('updatePrescriptionProgress', () => {
  const after = local(2026, 4, 1, 11).toISOString();
  const later = local(2026, 4, 1, 12);
  const round = (accuracy: number, fields = {}) =>
    record({ participantId: 'p1', task: 'rhythmDrum', bpm: 60, startLevel: 2, startedAt: after, trials: trialsAt(accuracy), ...fields });

  it.each([
    ['85 % moves the level up', { level: 2, bpm: 60 }, 85, { level: 3, bpm: 60 }],
    ['85 % at level 3 speeds up', { level: 3, bpm: 60 }, 85, { level: 3, bpm: 66 }],
    ['85 % at level 3 and 120 BPM stays at 120', { level: 3, bpm: 120 }, 85, { level: 3, bpm: 120 }],
    ['84 % keeps both', { level: 2, bpm: 60 }, 84, { level: 2, bpm: 60 }],
    ['70 % keeps both', { level: 2, bpm: 60 }, 70, { level: 2, bpm: 60 }],
    ['69 % moves the level down', { level: 2, bpm: 60 }, 69, { level: 1, bpm: 60 }],
    ['69 % at level 1 and 50 BPM gives 48', { level: 1, bpm: 50 }, 69, { level: 1, bpm: 48 }],
    ['69 % at level 1 slows by 6', { level: 1, bpm: 66 }, 69, { level: 1, bpm: 60 }],
  ])('%s', (_name, item, accuracy, expected) => {
    const p = prescribed([{ task: 'rhythm' }, { task: 'rhythmDrum', ...item }, { task: 'rhythmCannon' }]);
    const updated = updatePrescriptionProgress(p, round(accuracy, { bpm: item.bpm, startLevel: item.level }), later);
    expect(updated?.items[1]).toMatchObject({ ...expected, adjustedAt: later.toISOString(), lastAccuracy: accuracy });
    expect(updated?.items[0]).toEqual(p.items[0]);
    expect(updated?.items[2]).toEqual(p.items[2]);
    expect(updated?.createdAt).toBe(p.createdAt);
    expect(updated?.basis).toEqual(p.basis);
  });

  it('adjusts only the first item with matching settings', () => {
    const p = prescribed([{ task: 'rhythmDrum' }, { task: 'rhythmDrum' }]);
    const updated = updatePrescriptionProgress(p, round(90), later);
    expect(updated?.items.map((i) => i.level)).toEqual([3, 2]);
  });

  it('takes level 2 for a round without a start level', () => {
    const p = prescribed([{ task: 'rhythmDrum', level: 2 }]);
    expect(updatePrescriptionProgress(p, round(90, { startLevel: undefined }), later)?.items[0].level).toBe(3);
  });

  it.each([
    ['another participant', { participantId: 'p2' }],
    ['a level-mode round', { rhythmLevel: 4 }],
    ['a round before the prescription', { startedAt: local(2026, 4, 1, 9).toISOString() }],
    ['another tempo', { bpm: 66 }],
    ['no tempo', { bpm: undefined }],
    ['another level', { startLevel: 3 }],
    ['another game', { task: 'rhythmFruit' }],
    ['no trials', { trials: [] }],
  ])('leaves out %s', (_name, fields) => {
    const p = prescribed([{ task: 'rhythmDrum' }]);
    expect(updatePrescriptionProgress(p, round(90, fields), later)).toBeNull();
  });
});

describe('prescriptionDoneToday', () => {
  const p = prescribed([{ task: 'rhythm' }, { task: 'rhythmDrum' }, { task: 'rhythmCannon' }]);
  const at = (task: string, when: Date) => ({ task, startedAt: when.toISOString() });

  it('marks items whose game was played today after the prescription, whatever its settings', () => {
    const sessions = [
      at('rhythmDrum', local(2026, 4, 1, 11)),
      at('rhythm', local(2026, 4, 1, 9)),
      at('rhythmCannon', local(2026, 3, 31, 23, 59)),
    ];
    expect(prescriptionDoneToday(p, sessions, local(2026, 4, 1, 20))).toEqual([false, true, false]);
  });

  it('starts afresh at local midnight', () => {
    const sessions = [at('rhythm', local(2026, 4, 1, 11)), at('rhythmDrum', local(2026, 4, 2, 0, 0))];
    expect(prescriptionDoneToday(p, sessions, local(2026, 4, 2, 8))).toEqual([false, true, false]);
  });
});

describe('prescriptionHint', () => {
  it.each([
    [-23, { level: 2, bpm: 60 }, '训练处方：原因 · 评估多数提前 23 毫秒 · 判定 ±110 毫秒 · 60 BPM'],
    [12, { level: 3, bpm: 72, lastAccuracy: 88 }, '训练处方：原因 · 评估多数晚 12 毫秒 · 判定 ±80 毫秒 · 72 BPM · 上次 88%'],
    [0, { level: 1, bpm: 48 }, '训练处方：原因 · 判定 ±150 毫秒 · 48 BPM'],
    [0, { level: 5, bpm: 48 }, '训练处方：原因 · 判定 ±80 毫秒 · 48 BPM'],
  ])('median %s and item %j', (medianMs, item, text) => {
    const p = prescribed([item]);
    p.basis = { ...(p.basis as NonNullable<Prescription['basis']>), medianMs };
    expect(prescriptionHint(p, p.items[0])).toBe(text);
  });

  it('leaves out the basis part without a basis', () => {
    const p = prescribed([{ level: 2, bpm: 60 }], { basis: undefined });
    expect(prescriptionHint(p, p.items[0])).toBe('训练处方：原因 · 判定 ±110 毫秒 · 60 BPM');
  });
});
