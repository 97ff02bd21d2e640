// The verdicts of a colour cue and the words and grades the game shows for them.

export type ColorVerdict =
  | 'hit' | 'held' | 'falseAlarm' | 'miss' | 'duplicate' | 'wrongSide' | 'early' | 'late' | 'premature';

export type ColorTimingGrade = 'perfect' | 'early' | 'late';

const labels: Record<ColorVerdict, string> = {
  hit: '拍对了',
  held: '停得对',
  falseAlarm: '这拍应停',
  miss: '漏拍了',
  duplicate: '重复拍击',
  wrongSide: '左右拍反了',
  early: '偏早',
  late: '偏晚',
  premature: '提前预判',
};

export function colorFeedbackLabel(kind: ColorVerdict | string): string {
  return labels[kind as ColorVerdict] ?? '';
}

export function colorTimingGrade(error: number, tolerance: number): ColorTimingGrade {
  if (Math.abs(error) <= Math.min(35, tolerance / 3)) return 'perfect';
  return error < 0 ? 'early' : 'late';
}
