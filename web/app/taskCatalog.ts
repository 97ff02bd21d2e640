import type { SessionRecord } from '../records/trainingTypes';

export interface TaskCatalogEntry {
  task: string;
  /** Name of the picture asset (see taskPictures). */
  image: string;
  className: 'gold' | 'blue' | 'green' | 'purple' | 'coral';
  meta: string;
  title: string;
}

export const taskCatalog: TaskCatalogEntry[] = [
  { task: 'rhythm', image: 'rhythm', className: 'gold', meta: '圆球轨道', title: '节拍命中' },
  { task: 'rhythmContinue', image: 'rhythmContinue', className: 'blue', meta: '内部计时', title: '节拍消失' },
  { task: 'rhythmDrive', image: 'road-background', className: 'green', meta: '自主 · 按拍 · 反应挑战', title: '节奏驾车' },
  { task: 'rhythmFruit', image: 'rhythmFruit', className: 'green', meta: '水果抛切', title: '切水果' },
  { task: 'rhythmDrum', image: 'rhythmDrum', className: 'purple', meta: '单鼓节拍', title: '节奏鼓阵' },
  { task: 'rhythmBasketball', image: 'rhythmBasketball', className: 'gold', meta: '校准出手方向', title: '投篮' },
  { task: 'rhythmSoccer', image: 'rhythmSoccer', className: 'green', meta: '校准射门方向', title: '足球射门' },
  { task: 'rhythmCannon', image: 'rhythmCannon', className: 'coral', meta: '森林靶场', title: '大炮射击' },
  { task: 'rhythmPaintball', image: 'rhythmPaintball', className: 'blue', meta: '室内训练', title: '彩弹射击' },
  { task: 'rhythmColor', image: 'monsters', className: 'purple', meta: '跟节拍 · 自制力 · 反应力', title: '毛球节拍' },
  { task: 'rhythmDual', image: 'rhythmDrum', className: 'coral', meta: '音符组合 · 双手配合', title: '双手节奏基本功' },
];

/** Brain area and trained function of each game; a task without an entry shows no tag. */
export const taskBrainTags: Readonly<Record<string, string>> = {
  rhythm: '小脑 · 时间预测',
  rhythmContinue: '小脑 · 内部计时',
  rhythmFruit: '小脑 · 手眼协调',
  rhythmDrum: '基底节 · 节律序列',
  rhythmBasketball: '小脑 · 预判时机',
  rhythmSoccer: '小脑 · 预判时机',
  rhythmCannon: '小脑 · 视听整合',
  rhythmPaintball: '小脑 · 视听整合',
  rhythmColor: '前额叶 · 抑制控制',
  rhythmDual: '胼胝体 · 双侧协调',
  rhythmDrive: '顶叶 · 视觉运动',
};

export function taskBrainTag(task: string): string | undefined {
  return Object.hasOwn(taskBrainTags, task) ? taskBrainTags[task] : undefined;
}

export function taskTitle(task: string): string {
  if (task === 'rhythmEnglish') return '英语切水果（已移除）';
  return taskCatalog.find((entry) => entry.task === task)?.title ?? '节奏训练';
}

export function sessionTitle(record: Pick<SessionRecord, 'task'> & { dualRhythmConfig?: unknown }): string {
  const config = record.dualRhythmConfig as { practiceMode?: unknown } | undefined;
  if (record.task === 'rhythmDual' && config?.practiceMode === 'guided') return '双手带练';
  return taskTitle(record.task);
}
