// The task names sent in record packages, by task id.

const SEP = ' · ';

const TASK_NAMES: Readonly<Record<string, string>> = {
  rhythm: '节奏训练',
  rhythmDrive: `节奏训练${SEP}节奏驾车`,
  rhythmFruit: `节奏训练${SEP}切水果`,
  rhythmEnglish: `节奏训练${SEP}英语切水果`,
  rhythmDrum: `节奏训练${SEP}节奏鼓阵`,
  rhythmBasketball: `节奏训练${SEP}投篮`,
  rhythmSoccer: `节奏训练${SEP}足球射门`,
  rhythmCannon: `节奏训练${SEP}大炮射击`,
  rhythmContinue: `节奏训练${SEP}节拍消失继续拍`,
  rhythmPaintball: `节奏训练${SEP}彩弹射击`,
  rhythmColor: `节奏训练${SEP}毛球节拍`,
  rhythmDual: `节奏训练${SEP}双手节奏基本功`,
};

/** The task's name, or undefined for a task id without one. */
export function recordTaskNames(taskId: string): string | undefined {
  return Object.hasOwn(TASK_NAMES, taskId) ? TASK_NAMES[taskId] : undefined;
}
