// Whether colour settings, a tempo and a round length can start a round, and
// the fewest cues a round needs to reach its goal.
import { colorGoalCount, colorLevelOf, colorPaletteIds, colorTaskOf, type ColorSettings } from './colorModel';

const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

/** Cues a round needs so that its goal can be reached at all. */
export function colorMinimumCues(settings: ColorSettings): number {
  const task = colorTaskOf(settings);
  const goal = colorGoalCount(settings);
  if (task === 'sync') return Math.max(12, goal);
  if (settings.level === 10) return 48;
  const share =
    task === 'select' && isFiniteNumber(settings.targetPercent)
      ? settings.targetPercent / 100
      : settings.mode === 'inhibit'
        ? 2 / 8
        : 3 / 8;
  const targets = settings.mode === 'inhibit' ? 6 : goal;
  const others = settings.mode === 'inhibit' ? goal : 6;
  const blocks = Math.max(Math.ceil(targets / (8 * share)), Math.ceil(others / (8 * (1 - share))));
  const span = settings.level >= 6 && settings.colorMode === 'dynamic' ? colorLevelOf(settings.level).switchEvery + 8 : 0;
  return Math.max(8 * blocks, span);
}

export function validateColorSettings(settings: ColorSettings, bpm: unknown, seconds: unknown): string | undefined {
  const task = colorTaskOf(settings);
  if (!isFiniteNumber(bpm) || bpm < 20 || bpm > 240) return '速度请设为 20～240 BPM。';
  if (!isFiniteNumber(seconds) || (seconds !== 0 && (seconds < 10 || seconds > 3600))) {
    return '时长请设为 10～3600 秒，或选择不限时。';
  }
  const tolerance = settings.toleranceMs;
  if (!isFiniteNumber(tolerance) || tolerance < 60 || tolerance > 400) return '跟拍偏差请设为 60～400 ms。';
  const switchEvery = settings.switchEvery;
  if (!Number.isInteger(switchEvery) || (switchEvery as number) < 4 || (switchEvery as number) > 64) {
    return '换色间隔请设为 4～64 拍。';
  }
  const window = settings.reactionWindowMs;
  if (window !== undefined && (!isFiniteNumber(window) || window < 250 || window > 2500)) {
    return '最长反应窗口请设为 250～2500 ms。';
  }
  if (task === 'reaction' && bpm > 120) return '反应力请设为 20～120 次／分钟。';
  if (task !== 'sync' && (settings.palette ?? colorPaletteIds).length < 2) {
    return `第 ${settings.level} 关需要至少 2 种颜色，请增加可用颜色。`;
  }
  if (settings.play === 'challenge' && seconds === 0) return '闯关需要设置结束时间；不限时可在自由练习中使用。';
  if (
    task !== 'sync' &&
    settings.play === 'challenge' &&
    settings.level >= 6 &&
    settings.colorMode !== 'dynamic' &&
    settings.alternateRules !== false
  ) {
    return '第 6～10 关需要训练中换色；固定目标可在自由练习中使用。';
  }
  const minimum = colorMinimumCues(settings);
  if (seconds > 0 && Math.floor((seconds * bpm) / 60) < minimum) {
    return `本轮目标至少需要 ${minimum} 次线索，请增加时长或速度。`;
  }
  return undefined;
}
