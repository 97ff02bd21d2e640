// Fixed texts and limits of the training settings.

export const MIN_TEMPO = 40;
export const MAX_TEMPO = 120;

/** Tempo kept within 40..120 BPM, whole beats. */
export function clampTempo(bpm: number): number {
  if (!Number.isFinite(bpm)) return MIN_TEMPO;
  return Math.min(MAX_TEMPO, Math.max(MIN_TEMPO, Math.round(bpm)));
}

export const taskDescriptions: Readonly<Record<string, string>> = {
  rhythm: '在圆球经过金色目标的鼓点时击掌。',
  rhythmDrive: '选择自主驾车、按拍换道或信号反应，挑战单车与双车任务。',
  rhythmFruit: '在水果到达最高点的鼓点时击掌切开。',
  rhythmDrum: '观察鼓点靠近鼓面，在鼓点落入发光区域时完成拍击。',
  rhythmBasketball: '按节拍校准投篮方向，正中节拍时投向篮筐中心。',
  rhythmSoccer: '按节拍校准射门方向，正中节拍时射向球门中央。',
  rhythmCannon: '小动物经过中线时完成发射，练习稳定的节奏控制。',
  rhythmContinue: '先跟着鼓声拍，鼓声消失后靠脑子里的节拍继续拍。',
  rhythmPaintball: '小动物经过中线时完成彩弹发射。',
  rhythmColor: '选自制力、反应力或跟节拍。',
  rhythmDual: '像架子鼓基本功一样练习：左右手各选一种音符，跟随标准鼓声合奏。',
};
