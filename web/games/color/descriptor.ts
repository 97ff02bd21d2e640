// The colour-cue game as the main interface sees it.
import { defineGame, type GameConfig, type NextAction, type RecordSummary, type ResultLines } from '../../gameKit/gameDescriptor';
import type { RhythmTrial, SessionRecord } from '../../records/trainingTypes';
import type { ColorSettings } from './colorModel';
import { buildColorRecord } from './colorRecord';
import { ColorSettingsPanel } from './ColorSettingsPanel';
import { loadColorSettings, saveColorSettings } from './colorSettingsStorage';
import { colorBeatTrials, scoreColorTrials } from './colorScore';
import { colorSummary, type ColorTrialFields } from './colorSummary';
import type { RhythmColorGameProps } from './RhythmColorGame';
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
    return challenge?.passed && challenge.level < 10 ? { kind: 'gameLevel', label: `进入第 ${challenge.level + 1} 关` } : undefined;
  },
};

/** The settings without a stored round's seed: a fresh start draws a new sequence. */
function withoutReplaySeed(config: ColorSettings): ColorSettings {
  const next = { ...config };
  delete next.replaySeed;
  return next;
}

const config: GameConfig<ColorSettings> = {
  initial: loadColorSettings,
  save: saveColorSettings,
  validate: validateColorSettings,
  Panel: ColorSettingsPanel,
  replay: (record, current) =>
    typeof record.colorConfig === 'object' && record.colorConfig !== null
      ? { ...(record.colorConfig as ColorSettings), replaySeed: record.colorSeed as number | undefined }
      : current,
  fresh: withoutReplaySeed,
  nextLevel: (record, current) => ({ ...current, level: Math.min(10, colorRecordLevel(record) + 1) }),
  twoHands: (settings) => settings.input === 'sides' || settings.level >= 9,
};

export const colorGame = defineGame<ColorSettings>({
  tasks: [
    {
      id: 'rhythmColor',
      title: '毛球节拍',
      description: '选自制力、反应力或跟节拍。',
      image: 'monsters',
      className: 'purple',
      meta: '跟节拍 · 自制力 · 反应力',
      brainTag: '前额叶 · 抑制控制',
      uploadName: '节奏训练 · 毛球节拍',
    },
  ],
  games: { color: () => import('./RhythmColorGame').then((m) => ({ default: m.RhythmColorGame })) },
  gameOf: () => 'color',
  round: (setup) => {
    const { participantId, bpm, durationSeconds, config: settings } = setup;
    const props: RhythmColorGameProps = {
      config: settings,
      bpm,
      durationSeconds,
      soundMode: setup.soundMode,
      musicVolume: setup.audioVolumes.music,
      effectsVolume: setup.audioVolumes.effects,
      cancel: setup.cancel,
      finish: (trials, startedAt, elapsedMs, seed) =>
        setup.save(buildColorRecord(participantId, startedAt, trials, settings, bpm, durationSeconds, elapsedMs, seed)),
    };
    return { game: 'color', props };
  },
  score: scoreColorTrials,
  beatTrials: colorBeatTrials,
  replaysTempo: true,
  config,
  volumeLabels: { music: '鼓点音量', effects: '反馈音量' },
  ownVoices: true,
  ownMusic: true,
  recordSummary,
  resultLines,
});
