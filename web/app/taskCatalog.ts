// The tasks as the home, settings and records views name them, from the games' descriptors.
import type { TaskInfo } from '../gameKit/gameDescriptor';
import type { SessionRecord } from '../records/trainingTypes';
import { resultLinesOf, taskInfoOf, taskInfos } from './gameRegistry';

export interface TaskCatalogEntry {
  task: string;
  /** Name of the picture asset (see taskPictures). */
  image: string;
  className: TaskInfo['className'];
  meta: string;
  title: string;
}

export const taskCatalog: readonly TaskCatalogEntry[] = taskInfos.map(({ id, image, className, meta, title }) => ({ task: id, image, className, meta, title }));

/** Brain area and trained function of a task's game; a task not of the program shows no tag. */
export function taskBrainTag(task: string): string | undefined {
  return taskInfoOf(task)?.brainTag;
}

export function taskTitle(task: string): string {
  if (task === 'rhythmEnglish') return '英语切水果（已移除）';
  return taskInfoOf(task)?.title ?? '节奏训练';
}

/** A record's title: its game may name a kind of round itself. */
export function sessionTitle(record: SessionRecord): string {
  return resultLinesOf(record).title?.(record) ?? taskTitle(record.task);
}
