// The rhythm drive game as the main interface sees it.
import { defineGame, type RecordSummary, type ResultLines } from '../../gameKit/gameDescriptor';
import type { RhythmTrial, SessionRecord } from '../../records/trainingTypes';
import { buildDriveRecord } from './driveRecord';
import { scoreDriveTrials } from './driveScore';
import { driveTaskTitle, type DriveSettings, type DriveSettingsLike } from './driveSettings';
import { driveSummary } from './driveSummary';
import type { RhythmDriveGameProps } from './RhythmDriveGame';

const trialsOf = (record: SessionRecord): RhythmTrial[] => (Array.isArray(record.trials) ? record.trials : []);
const coinsOf = (record: SessionRecord): number => (typeof record.coins === 'number' ? record.coins : 0);

const recordSummary: RecordSummary = {
  trendValue: coinsOf,
  heroValue: coinsOf,
  heroLabel: '金币得分',
  heroUnit: '枚',
  trend: { title: '金币趋势', hint: '越高越好', unit: '枚' },
  valueText: (value) => `${value} 枚`,
  changeText: (delta) => `${delta >= 0 ? '+' : ''}${delta} 枚`,
  compare: (hero, _current, previous) =>
    previous === undefined
      ? undefined
      : { label: '上次', value: `${previous} 枚`, delta: `${hero >= previous ? '多' : '少'} ${Math.abs(hero - previous)} 枚`, good: hero >= previous },
  tiles: (record) => {
    const drive = driveSummary(trialsOf(record));
    const collisions = typeof record.collisions === 'number' ? record.collisions : drive.collisions;
    return [
      { value: `${Math.round(record.durationSeconds)} 秒`, label: '行驶时间' },
      { value: `${drive.decisionRate}%`, label: '道路判断正确' },
      { value: `${collisions} / 3`, label: '碰撞' },
    ];
  },
};

/** The drive game names its tasks itself, from the record's settings. */
function driveTitle(record: SessionRecord): string | undefined {
  const config = (record as { driveConfig?: unknown }).driveConfig;
  return config && typeof config === 'object' ? driveTaskTitle(config as DriveSettingsLike) : undefined;
}

const resultLines: ResultLines = {
  params: (record) => `${driveTitle(record) ?? '节奏驾车'} · ${Math.round(record.durationSeconds)} 秒`,
  status: (record) => {
    if (record.endReason === 'collisions') return '累计 3 次碰撞，本轮结束';
    if (record.endReason === 'completed') return '本局时间已完成';
    return '主动结束，成绩已记录';
  },
};

/** The root keeps no drive settings but a stored round's, to play it again; the game keeps its own. */
export const driveGame = defineGame<DriveSettings | undefined>({
  tasks: [
    {
      id: 'rhythmDrive',
      title: '节奏驾车',
      description: '选择自主驾车、按拍换道或信号反应，挑战单车与双车任务。',
      image: 'road-background',
      className: 'green',
      meta: '自主 · 按拍 · 反应挑战',
      brainTag: '顶叶 · 视觉运动',
      uploadName: '节奏训练 · 节奏驾车',
    },
  ],
  games: { drive: () => import('./RhythmDriveGame') },
  gameOf: () => 'drive',
  round: ({ participantId, config, cancel, save }) => {
    const props: RhythmDriveGameProps = {
      initialConfig: config,
      cancel,
      finish: (trials, startedAt, settings, run) => save(buildDriveRecord(participantId, trials, startedAt, settings, run)),
    };
    return { game: 'drive', props };
  },
  score: scoreDriveTrials,
  noBeatTaps: true,
  ownSetup: true,
  config: {
    initial: () => undefined,
    replay: (record) => record.driveConfig as DriveSettings | undefined,
    fresh: () => undefined,
  },
  recordSummary,
  resultLines,
});
