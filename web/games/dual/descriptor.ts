// The two-hand games as the main interface sees them: one task, three
// components chosen by the practice mode.
import { defineGame, type ResultLines } from '../../gameKit/gameDescriptor';
import { DEFAULT_BPM } from '../../lib/tempo';
import type { SessionRecord } from '../../records/trainingTypes';
import type { DualGameProps, FreeDrumGameProps } from './dualGameProps';
import { buildDualRecord } from './dualRecord';
import { defaultDualConfig, type DualRhythmConfig } from './dualRhythmConfig';
import { DualDevicePanel } from './DualRhythmSettings';

function isGuided(record: SessionRecord): boolean {
  const config = record.dualRhythmConfig as { practiceMode?: unknown } | undefined;
  return record.task === 'rhythmDual' && config?.practiceMode === 'guided';
}

const resultLines: ResultLines = {
  title: (record) => (isGuided(record) ? '双手带练' : undefined),
  params: (record) => (isGuided(record) ? `分段练习 · 实际 ${Math.round(record.durationSeconds)} 秒 · ${record.bpm ?? DEFAULT_BPM} BPM` : undefined),
  status: (record) => (isGuided(record) ? '只统计你练习的部分' : undefined),
};

const games = ['dual', 'guidedDual', 'freeDrum'] as const;

function gameOf(config: DualRhythmConfig | undefined): (typeof games)[number] {
  const practiceMode = config?.practiceMode;
  return practiceMode === 'freePlay' ? 'freeDrum' : practiceMode === 'guided' ? 'guidedDual' : 'dual';
}

export const dualGame = defineGame<DualRhythmConfig>({
  tasks: [
    {
      id: 'rhythmDual',
      title: '双手节奏基本功',
      description: '像架子鼓基本功一样练习：左右手各选一种音符，跟随标准鼓声合奏。',
      image: 'rhythmDrum',
      className: 'coral',
      meta: '音符组合 · 双手配合',
      brainTag: '胼胝体 · 双侧协调',
      uploadName: '节奏训练 · 双手节奏基本功',
    },
  ],
  games: {
    dual: () => import('./DualRhythmGame'),
    guidedDual: () => import('./GuidedDualRhythmGame'),
    freeDrum: () => import('./FreeDrumGame'),
  },
  gameOf: (_task, config) => gameOf(config),
  gamesOf: () => games,
  round: ({ participantId, level, bpm, durationSeconds, audioVolumes, config, cancel, save }) => {
    const game = gameOf(config);
    if (game === 'freeDrum') {
      const props: FreeDrumGameProps = { config, effectsVolume: audioVolumes.effects, cancel };
      return { game, props };
    }
    // A guided round runs its own stages: its configured length is always 0.
    const duration = game === 'guidedDual' ? 0 : durationSeconds;
    const props: DualGameProps = {
      startLevel: level,
      bpm,
      durationSeconds: duration,
      effectsVolume: audioVolumes.effects,
      config,
      cancel,
      finish: (trials, startedAt) => save(buildDualRecord(participantId, startedAt, trials, 'practice', level, bpm, duration, config)),
    };
    return { game, props };
  },
  earnsStars: true,
  ownVoices: true,
  config: {
    initial: () => defaultDualConfig,
    DevicePanel: DualDevicePanel,
    twoHands: () => true,
    practiceMode: (config) => config.practiceMode || 'free',
    withPracticeMode: (config, practiceMode) => ({ ...config, practiceMode }),
  },
  resultLines,
});
