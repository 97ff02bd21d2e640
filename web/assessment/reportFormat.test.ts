import type { RhythmTrial } from '../records/trainingTypes';
import { assessmentTargetTimes } from './assessmentProtocol';
import { scoreAssessment } from './assessmentScoring';
import { beatStripLayout, stripY } from './beatStripLayout';
import {
  ageAndTime, beatLabel, countLine, formatPercent, formatReportTime, formatSeconds, medianTile, reportFileName,
  spreadTile, trialResultLabel, trialTimingText,
} from './reportFormat';
import { assessmentData, tapsAt } from './testData';

const trial = (patch: Partial<RhythmTrial>): RhythmTrial => ({
  id: 't', expectedAtMs: 555.5555555555555, tapAtMs: 560, timingErrorMs: 4.44, correct: true, reactionTimeMs: 4.44,
  answeredAt: '', inputSource: 'keyboard', ...patch,
});

describe('report texts', () => {
  it.each([
    ['2027-03-03T17:05:00Z', '2027/03/04 01:05'],
    ['2027-03-04T01:05:00+08:00', '2027/03/04 01:05'],
    ['2027-12-31T16:00:00.000Z', '2028/01/01 00:00'],
    ['not a time', '时间未记录'],
    [undefined, '时间未记录'],
  ])('writes %s as %s', (at, text) => {
    expect(formatReportTime(at)).toBe(text);
  });

  it.each([
    [87, '87%'], [0, '0%'], [null, '—'],
  ])('writes the rate %s as %s', (rate, text) => {
    expect(formatPercent(rate)).toBe(text);
  });

  it.each([
    [1111.111, '1.111 秒'], [0, '0.000 秒'], [59444.4444, '59.444 秒'], [Number.NaN, '—'], ['1', '—'],
  ])('writes the beat time %s as %s', (ms, text) => {
    expect(formatSeconds(ms)).toBe(text);
  });

  it.each([
    [0, 3, '正好', ''], [-23, 3, '早 23', ' 毫秒'], [12, 3, '晚 12', ' 毫秒'], [0, 0, '—', ''],
  ])('writes a median of %d with %d answered beats as %s%s', (ms, answered, value, unit) => {
    expect(medianTile(ms, answered)).toEqual({ value, unit });
  });

  it.each([
    [41, 2, '±41', ' 毫秒'], [0, 1, '—', ''],
  ])('writes a spread of %d with %d answered beats as %s%s', (sd, answered, value, unit) => {
    expect(spreadTile(sd, answered)).toEqual({ value, unit });
  });

  it.each<[string, Partial<RhythmTrial>, string, string]>([
    ['an extra tap', { extraTap: true, correct: false }, '多拍', '—'],
    ['a miss', { inputSource: 'none', correct: false, timingErrorMs: 0 }, '漏拍', '—'],
    ['a close tap', { timingErrorMs: -23.4 }, '接近鼓点', '早了 23.4 毫秒'],
    ['a far tap', { timingErrorMs: 123.46, correct: false }, '离鼓点较远', '晚了 123.5 毫秒'],
    ['a tiny error', { timingErrorMs: -0.5 }, '接近鼓点', '早了 0.50 毫秒'],
    ['an exact tap', { timingErrorMs: 0 }, '接近鼓点', '准点'],
    ['a broken error', { timingErrorMs: Number.NaN }, '接近鼓点', '时间需检查'],
  ])('labels %s', (_name, patch, result, timing) => {
    expect(trialResultLabel(trial(patch))).toBe(result);
    expect(trialTimingText(trial(patch))).toBe(timing);
  });

  it('names a row by its target position, marks extra taps, and names a foreign target', () => {
    const expected = assessmentTargetTimes();
    expect(beatLabel(trial({ expectedAtMs: expected[4] + 0.0005 }), expected)).toBe('第 5 拍');
    expect(beatLabel(trial({ expectedAtMs: expected[4], extraTap: true }), expected)).toBe('第 5 拍 · 多拍');
    expect(beatLabel(trial({ expectedAtMs: 12 }), expected)).toBe('额外动作');
    expect(beatLabel(trial({}), undefined)).toBe('额外动作');
  });

  it('writes the count line of complete and unfinished runs', () => {
    const done = scoreAssessment(assessmentData({ taps: tapsAt([[0, 0], [0, 30], [5, 10]]) }));
    expect(countLine(done)).toBe('54 个目标拍 · 匹配 2 拍 · 漏拍 52 次 · 多拍 1 次');
    const cut = scoreAssessment(assessmentData({ status: 'interrupted', elapsedMs: 22300 }));
    expect(countLine(cut)).toBe('已结算 20 个目标拍 · 匹配 0 拍 · 漏拍 20 次 · 多拍 0 次');
  });

  it('shows the age only when known', () => {
    expect(ageAndTime(9, '2027-03-03T17:05:00Z')).toBe('9 岁 · 2027/03/04 01:05');
    expect(ageAndTime(undefined, '2027-03-03T17:05:00Z')).toBe('2027/03/04 01:05');
  });
});

describe('reportFileName', () => {
  const at = '2027-03-04T01:05:00+08:00';
  it.each([
    ['', '节拍评估报告-未命名学员-2027-03-04-01-05.pdf'],
    ['A/B:C', '节拍评估报告-A_B_C-2027-03-04-01-05.pdf'],
    ['a\\b*c?d"e<f>g|h\ti', '节拍评估报告-a_b_c_d_e_f_g_h_i-2027-03-04-01-05.pdf'],
    ['小明', '节拍评估报告-小明-2027-03-04-01-05.pdf'],
  ])('makes %j safe', (name, file) => {
    expect(reportFileName(name, at)).toBe(file);
  });

  it('keeps the first 48 characters of a long name and marks an unreadable time', () => {
    expect(reportFileName('名'.repeat(60), 'x')).toBe(`节拍评估报告-${'名'.repeat(48)}-时间未记录.pdf`);
  });
});

describe('beatStripLayout', () => {
  it('plots every trial but extra taps across the width, early above and late below', () => {
    const score = scoreAssessment(assessmentData({ taps: tapsAt([[0, -220], [0, 300], [1, 0], [2, 500]]) }));
    const layout = beatStripLayout(score.trials, 1800, 140);
    expect(layout.dotRadius).toBe(9);
    expect(layout.marks).toHaveLength(54);
    expect(layout.marks[0]).toMatchObject({ kind: 'tap', x: 26, y: 9 + 4 });
    expect(layout.marks[1]).toMatchObject({ kind: 'tap', y: 70 });
    expect(layout.marks[2].y).toBe(140 - 9 - 4);
    expect(layout.marks[3]).toMatchObject({ kind: 'miss', y: 140 - 9 - 2, r: 0.7 * 9 });
    expect(layout.marks[53].x).toBeCloseTo(1786, 9);
    expect(layout.missStroke).toBe(3);
    expect(layout.windowTop).toBeCloseTo(stripY(-100, 140, 9), 9);
  });

  it('draws nothing without plotted trials and keeps one trial at the left', () => {
    expect(beatStripLayout([], 1000, 180).marks).toEqual([]);
    const one = beatStripLayout([trial({})], 1000, 180);
    expect(one.dotRadius).toBe(6);
    expect(one.marks[0].x).toBe(26);
  });
});
