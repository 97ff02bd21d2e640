import type { RhythmTrial } from '../records/trainingTypes';
import { scoreAssessment } from './assessmentScoring';
import { childLifeImpactTexts, lifeImpactTexts } from './lifeImpactTexts';
import {
  ageAtAssessment, ageBand, classifyRhythmProfile, lifeDomainTitles, lifeImpactItems, rhythmTypes,
  type AgeBand, type RhythmType,
} from './rhythmProfile';
import { assessmentData, tapsOnEveryTarget } from './testData';

/** Trials of a completed run: target k gets the error errors(k), or a miss for null. */
function trialsWith(errors: (k: number) => number | null): RhythmTrial[] {
  return scoreAssessment(assessmentData({ taps: tapsOnEveryTarget(errors) })).trials;
}

/** Counted errors after the four warm-up beats, cycled over the 50 countable targets. */
function countedErrors(values: number[], missing = 0): RhythmTrial[] {
  return trialsWith((k) => {
    if (k < 4) return 0;
    if (k - 4 < missing) return null;
    return values[(k - 4) % values.length];
  });
}

const TYPES: RhythmType[] = ['steady', 'rush', 'drag', 'unsteady', 'lost'];
const BANDS: AgeBand[] = ['child', 'teen', 'adult', 'senior'];

describe('ageAtAssessment and ageBand', () => {
  it.each([
    ['2015-03-04', '2027-03-03T12:00:00', 11],
    ['2015-03-04', '2027-03-04T12:00:00', 12],
    ['2015-03-04', '2027-02-28T12:00:00', 11],
    ['2027-03-04', '2027-03-04T00:00:00', 0],
    ['', '2027-03-04T12:00:00', undefined],
    ['2015/03/04', '2027-03-04T12:00:00', undefined],
    ['2015-03-04T00:00', '2027-03-04T12:00:00', undefined],
    ['2015-02-30', '2027-03-04T12:00:00', undefined],
    ['2028-01-01', '2027-03-04T12:00:00', undefined],
    ['1890-01-01', '2027-03-04T12:00:00', undefined],
    ['1898-01-01', '2027-03-04T12:00:00', 129],
    ['2015-03-04', 'not a time', undefined],
    [undefined, '2027-03-04T12:00:00', undefined],
  ])('born %s, assessed %s: %s', (birth, at, age) => {
    expect(ageAtAssessment(birth, at)).toBe(age);
  });

  it.each([
    [undefined, 'adult'], [0, 'child'], [11, 'child'], [12, 'teen'], [17, 'teen'], [18, 'adult'], [59, 'adult'],
    [60, 'senior'], [129, 'senior'],
  ] as Array<[number | undefined, AgeBand]>)('age %s is %s', (age, band) => {
    expect(ageBand(age)).toBe(band);
  });
});

describe('classifyRhythmProfile', () => {
  it('gives lost with 100 % missed for a target count of 0', () => {
    expect(classifyRhythmProfile([], 0)).toMatchObject({
      type: 'lost', missRate: 100, meanMs: 0, sdMs: 0, errorsMs: [], band: 'adult', bandLabel: '成年人',
      name: '跟拍困难', headline: '很多拍没跟上，节拍感还没建立',
    });
  });

  it('leaves the first four targets out, whatever their trials', () => {
    const profile = classifyRhythmProfile(trialsWith((k) => (k < 4 ? 0 : null)), 54);
    expect(profile).toMatchObject({ type: 'lost', missRate: 100, meanMs: 0, errorsMs: [] });
  });

  it('keeps an extra tap or a miss at a warm-up target from moving the warm-up beats', () => {
    const score = scoreAssessment(assessmentData({
      taps: tapsOnEveryTarget((k) => (k === 1 || k === 2 ? null : 10)).concat([{ atMs: 400, source: 'keyboard' }]),
    }));
    const profile = classifyRhythmProfile(score.trials, score.targetCount);
    expect(profile.errorsMs).toHaveLength(50);
    expect(profile.missRate).toBe(0);
  });

  it('never counts extra taps, however close', () => {
    const trials = countedErrors([20]);
    const withExtra = [...trials, { ...trials[10], id: 'x', extraTap: true, timingErrorMs: -500 }];
    expect(classifyRhythmProfile(withExtra, 54).errorsMs).toEqual(classifyRhythmProfile(trials, 54).errorsMs);
  });

  it('takes one counted beat as the median with no spread', () => {
    const trials = trialsWith((k) => (k === 20 ? -33.4 : null));
    const profile = classifyRhythmProfile(trials, 54);
    expect(profile).toMatchObject({ meanMs: -33, sdMs: 0 });
    expect(profile.errorsMs).toHaveLength(1);
    expect(profile.errorsMs[0]).toBeCloseTo(-33.4, 6);
  });

  it('takes the median of counted errors, not the mean', () => {
    const trials = trialsWith((k) => [-10, 0, 20, 40][k - 4] ?? null);
    const profile = classifyRhythmProfile(trials, 8);
    expect(profile.errorsMs).toEqual([-10, 0, 20, 40]);
    expect(profile.meanMs).toBe(10);
    expect(profile.sdMs).toBe(22);
    expect(profile.missRate).toBe(0);
  });

  it.each([
    [12, 24, 'steady'],
    [13, 26, 'lost'],
  ])('with %d of 50 countable targets missed the miss rate is %d and the type %s', (missing, rate, type) => {
    expect(classifyRhythmProfile(countedErrors([0], missing), 54)).toMatchObject({ missRate: rate, type });
  });

  it.each<[string, number[], number | undefined, RhythmType]>([
    ['a median of exactly -90 ms', [-90], undefined, 'steady'],
    ['a median just past -90 ms', [-90.01], undefined, 'rush'],
    ['a median of -92.5 ms', [-92.5], undefined, 'rush'],
    ['a median 60 ms early', [-60], undefined, 'steady'],
    ['a median of exactly +45 ms', [45], undefined, 'steady'],
    ['a median 60 ms late', [60], undefined, 'drag'],
    ['a spread of 60 ms for an adult', [-60, 60], 30, 'unsteady'],
    ['a spread of 60 ms for a child', [-60, 60], 8, 'steady'],
    ['a spread of 60 ms for a senior', [-60, 60], 70, 'steady'],
    ['a spread of 60 ms for a teen, late', [40, 160], 15, 'drag'],
    ['a wide spread that also runs late', [0, 300], 30, 'unsteady'],
  ])('%s gives %s', (_name, values, age, type) => {
    expect(classifyRhythmProfile(countedErrors(values), 54, age).type).toBe(type);
  });

  it('rounds the median of -92.5 ms to -92 and tests the unrounded value', () => {
    expect(classifyRhythmProfile(countedErrors([-92.5]), 54)).toMatchObject({ meanMs: -92, type: 'rush' });
  });

  it.each([
    [55, 'steady'],
    [55.01, 'unsteady'],
  ])('gives an adult with a spread of %d ms the type %s', (d, type) => {
    // -d, 0, +d after four warm-up beats: the sample spread is exactly d.
    const trials = trialsWith((k) => (k < 4 ? 0 : [-d, 0, d][k - 4] ?? null));
    const profile = classifyRhythmProfile(trials, 7);
    expect(profile.sdMs).toBe(Math.round(d));
    expect(profile.type).toBe(type);
  });

  it('lets lost win over a wide spread', () => {
    const profile = classifyRhythmProfile(countedErrors([-200, 200], 15), 54);
    expect(profile.missRate).toBe(30);
    expect(profile.type).toBe('lost');
  });

  it('carries the band texts of the type', () => {
    const profile = classifyRhythmProfile(countedErrors([0]), 54, 8);
    expect(profile).toMatchObject({ type: 'steady', name: '稳准型', band: 'child', bandLabel: '小学阶段' });
    expect(profile.life.map((g) => g.title)).toEqual(['专注与自控', '听指令与学习', '情绪与社交', '动作与身体']);
    expect(profile.life[0].items).toHaveLength(10);
  });
});

describe('everyday-life texts', () => {
  const firstPhrases: Record<RhythmType, Record<AgeBand, string[]>> = {
    steady: {
      child: ['上课能坐得住', '听指令一次就懂', '情绪比较平稳', '跳绳、拍球上手快'],
      teen: ['听课专注时间长', '聊天接得住话', '压力下稳得住', '运动协调性好'],
      adult: ['做事有条不紊', '开车跟车平稳', '遇事沉得住气', '走路步态稳'],
      senior: ['说话有条理', '走路步子稳', '心态平和', '平衡感好'],
    },
    rush: {
      child: ['坐不住，小动作多', '指令没听完就行动', '性子急，等不了', '走路爱跑、爱冲'],
      teen: ['做题快、粗心多', '别人没说完就插话', '容易急躁', '运动抢节奏、易失误'],
      adult: ['做事求快、返工多', '开车爱跟车、抢道', '性子急、易上火', '肩颈常发紧'],
      senior: ['说话快，常抢着接话', '起身、迈步偏急', '性子急，容易上火', '吃饭快，偶尔呛到'],
    },
    drag: {
      child: ['发呆、走神多', '指令要说好几遍', '一被催就着急哭', '穿衣洗漱磨蹭'],
      teen: ['课堂笔记跟不上', '聊天插不上话', '被催时压力大', '运动起步慢'],
      adult: ['启动慢、容易拖延', '多人聊天插不上话', '被催就烦躁', '反应慢半拍'],
      senior: ['接话、反应变慢', '走路跟不上同伴', '怕被催、怕麻烦人', '反应变慢'],
    },
    unsteady: {
      child: ['注意力难持续', '指令只听一半', '情绪一阵一阵', '跳绳、拍球断断续续'],
      teen: ['学习时容易走神', '聊天常跳话题', '情绪起伏大', '运动协调一般'],
      adult: ['注意力易分散', '做事一阵快一阵慢', '情绪起伏大', '久坐后动作不协调'],
      senior: ['记事、专注力下降', '走路步子不匀', '情绪时好时坏', '平衡感下降'],
    },
    lost: {
      child: ['注意力很容易被打断', '经常听不懂指令', '容易沮丧放弃', '协调性偏弱'],
      teen: ['节奏感偏弱', '跳舞、运动不自信', '容易灰心', '协调性偏弱'],
      adult: ['一心二用就乱', '跳舞、运动不协调', '容易烦躁', '身体协调感偏弱'],
      senior: ['专注时间变短', '走路节奏乱', '不爱参加集体活动', '协调和反应下降'],
    },
  };

  it('holds 500 short phrases, distinct within each list, with the fixed first phrases', () => {
    let total = 0;
    for (const type of TYPES) {
      for (const band of BANDS) {
        const groups = lifeImpactItems(type, band);
        expect(groups.map((g) => g.title)).toEqual(lifeDomainTitles[band]);
        expect(groups.map((g) => g.items[0])).toEqual(firstPhrases[type][band]);
        for (const { items } of groups) {
          expect(items).toHaveLength(band === 'child' ? 10 : 5);
          expect(new Set(items).size).toBe(items.length);
          for (const phrase of items) expect([...phrase].length).toBeGreaterThanOrEqual(3);
          for (const phrase of items) expect([...phrase].length).toBeLessThanOrEqual(10);
          total += items.length;
        }
      }
    }
    expect(total).toBe(500);
  });

  it('keeps the two complete entries word for word', () => {
    expect(lifeImpactTexts.steady.adult).toEqual([
      ['做事有条不紊', '能长时间专注', '发言把握得住节奏', '多任务也不乱', '计划执行稳定'],
      ['开车跟车平稳', '运动协调好', '做家务有节奏', '作息规律', '时间观念强'],
      ['遇事沉得住气', '很少急躁', '耐心倾听', '情绪起伏小', '压力恢复快'],
      ['走路步态稳', '手脚配合好', '很少崴脚磕碰', '呼吸平稳', '睡眠比较好'],
    ]);
    expect(childLifeImpactTexts.rush[0]).toEqual([
      '坐不住，小动作多', '自控力弱，想到就做', '等不了，总想插队', '抢答、抢话停不下来', '玩具说不收就不收',
      '做事急，三两下就结束', '规则游戏常犯规', '音量、动作收不住', '喊「停」停不下来', '看到新东西马上去碰',
    ]);
  });

  it('names every type', () => {
    expect(TYPES.map((t) => rhythmTypes[t].name)).toEqual(['稳准型', '抢拍型', '慢半拍型', '忽快忽慢型', '跟拍困难']);
  });
});
