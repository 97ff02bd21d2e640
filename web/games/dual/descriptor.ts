// The two-hand games as the main interface sees them: one task, three
// components chosen by the practice mode.
import type { ComponentType } from 'react';
import type { GameDescriptor, GameKey, ResultLines } from '../../gameKit/gameDescriptor';
import type { SessionRecord } from '../../records/trainingTypes';
import { defaultDualConfig, type DualRhythmConfig } from './dualRhythmConfig';
import { DualRhythmSettings, type DualRhythmSettingsProps } from './DualRhythmSettings';

function isGuided(record: SessionRecord): boolean {
  const config = record.dualRhythmConfig as { practiceMode?: unknown } | undefined;
  return record.task === 'rhythmDual' && config?.practiceMode === 'guided';
}

const resultLines: ResultLines = {
  params: (record) => (isGuided(record) ? `分段练习 · 实际 ${Math.round(record.durationSeconds)} 秒 · ${record.bpm ?? 54} BPM` : undefined),
  status: (record) => (isGuided(record) ? '只统计你练习的部分' : undefined),
};

export interface DualGameDescriptor extends GameDescriptor {
  defaultConfig: DualRhythmConfig;
  /** Its part of the settings page's sound-and-device drawer. */
  DevicePanel: ComponentType<DualRhythmSettingsProps>;
}

const games: readonly GameKey[] = ['dual', 'guidedDual', 'freeDrum'];

export const dualGame: DualGameDescriptor = {
  tasks: ['rhythmDual'],
  games: {
    dual: () => import('./DualRhythmGame'),
    guidedDual: () => import('./GuidedDualRhythmGame'),
    freeDrum: () => import('./FreeDrumGame'),
  },
  gameOf: (_task, practiceMode) => (practiceMode === 'freePlay' ? 'freeDrum' : practiceMode === 'guided' ? 'guidedDual' : 'dual'),
  gamesOf: () => games,
  storageKeys: [],
  resultLines,
  defaultConfig: defaultDualConfig,
  DevicePanel: DualRhythmSettings,
};
