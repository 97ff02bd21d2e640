// The colour-cue game as the main interface sees it.
import type { GameDescriptor, GameSettings, NextAction, RecordSummary, ResultLines } from '../../gameKit/gameDescriptor';
import type { RhythmTrial, SessionRecord } from '../../records/trainingTypes';
import type { ColorSettings } from './colorModel';
import { ColorSettingsPanel } from './ColorSettingsPanel';
import { COLOR_SETTINGS_KEY, loadColorSettings, saveColorSettings } from './colorSettingsStorage';
import { colorSummary, type ColorTrialFields } from './colorSummary';
import { validateColorSettings } from './colorValidation';

const trialsOf = (record: SessionRecord): RhythmTrial[] => (Array.isArray(record.trials) ? record.trials : []);

function configOf(record: SessionRecord): ColorSettings | undefined {
  const config = record.colorConfig;
  return typeof config === 'object' && config !== null ? (config as ColorSettings) : undefined;
}

const summaryOf = (record: SessionRecord) => colorSummary(trialsOf(record) as ColorTrialFields[], configOf(record));

const isLevel = (value: unknown): value is number => typeof value === 'number' && Number.isInteger(value) && value >= 1 && value <= 10;

/** The level a colour round was played at: its start level, else (older records) the level of its settings, else 1. */
export function colorRecordLevel(record: SessionRecord): number {
  if (isLevel(record.startLevel)) return record.startLevel;
  const configured = configOf(record)?.level;
  return isLevel(configured) ? configured : 1;
}

function challengeOf(record: SessionRecord): { passed: boolean; level: number } | undefined {
  if (record.task !== 'rhythmColor' || configOf(record)?.play !== 'challenge') return undefined;
  return { passed: summaryOf(record).passed, level: colorRecordLevel(record) };
}

const goAccuracy = (record: SessionRecord) => summaryOf(record).goAccuracy;

const recordSummary: RecordSummary = {
  trendValue: goAccuracy,
  heroValue: (record) => goAccuracy(record) ?? 0,
  heroLabel: '该拍时拍对',
  heroUnit: '%',
  trend: { title: '拍击正确率趋势', hint: '越高越好', unit: '%' },
  valueText: (value) => `${value}%`,
  changeText: (delta) => `${delta >= 0 ? '+' : ''}${delta}%`,
  compare: (_hero, current, previous) => {
    if (current === undefined || previous === undefined) return undefined;
    const diff = current - previous;
    return { label: '比上次', value: `${diff >= 0 ? '+' : ''}${diff}%`, good: diff >= 0 };
  },
  tiles: (record) => {
    const color = summaryOf(record);
    return [
      { value: color.stopCount === 0 ? '—' : `${color.stopAccuracy}%`, label: '该停时停对' },
      color.reactionCount > 0
        ? { value: `${color.reactionMs} ms`, label: '反应时间' }
        : { value: color.timingCount > 0 ? `${color.timingMs} ms` : '—', label: '跟拍偏差' },
      { value: String(color.bestStreak), label: '最长连续正确' },
    ];
  },
};

const resultLines: ResultLines = {
  status: (record) => {
    const challenge = challengeOf(record);
    if (!challenge) return undefined;
    const outcome = !challenge.passed ? '再练一次' : challenge.level >= 10 ? '全部关卡完成' : '闯关通过';
    return `第 ${challenge.level} 关 · ${outcome}`;
  },
  next: (record): NextAction | undefined => {
    const challenge = challengeOf(record);
    return challenge?.passed && challenge.level < 10 ? { kind: 'colorLevel', label: `进入第 ${challenge.level + 1} 关` } : undefined;
  },
};

export const colorSettings: GameSettings<ColorSettings> = {
  load: loadColorSettings,
  save: saveColorSettings,
  validate: validateColorSettings,
  Panel: ColorSettingsPanel,
};

export interface ColorGameDescriptor extends GameDescriptor {
  settings: GameSettings<ColorSettings>;
  recordLevel: (record: SessionRecord) => number;
}

export const colorGame: ColorGameDescriptor = {
  tasks: ['rhythmColor'],
  games: { color: () => import('./RhythmColorGame').then((m) => ({ default: m.RhythmColorGame })) },
  gameOf: () => 'color',
  storageKeys: [COLOR_SETTINGS_KEY],
  recordSummary,
  resultLines,
  settings: colorSettings,
  recordLevel: colorRecordLevel,
};
