import type { SessionRecord } from '../frame/trainingTypes';
import { isAssessmentRecord } from './assessmentRecords';
import { beatTasks, levelProgress, sessionStars } from './levels';
import { currentStreakDays, longestStreakDays } from './calendar';

export interface Badge {
  id: string;
  icon: string;
  name: string;
  desc: string;
  earned: boolean;
}

interface Tally {
  base: number;
  streak: number;
  threeStars: number;
  taps: number;
  kinds: number;
  level10: boolean;
  assessments: number;
}

const badgeRules: Array<Omit<Badge, 'earned'> & { earned: (t: Tally) => boolean }> = [
  { id: 'first', icon: '🌱', name: '第一次训练', desc: '完成第一次节拍训练', earned: (t) => t.base >= 1 },
  { id: 'streak3', icon: '🔥', name: '连练 3 天', desc: '连续 3 天都有训练', earned: (t) => t.streak >= 3 },
  { id: 'streak7', icon: '🏅', name: '连练 7 天', desc: '连续一周坚持训练', earned: (t) => t.streak >= 7 },
  { id: 'streak30', icon: '👑', name: '连练 30 天', desc: '连续一个月坚持训练', earned: (t) => t.streak >= 30 },
  { id: 'star3', icon: '⭐', name: '第一次三星', desc: '一局正确率达到 90%', earned: (t) => t.threeStars >= 1 },
  { id: 'star10', icon: '🌟', name: '十次三星', desc: '累计 10 局三星', earned: (t) => t.threeStars >= 10 },
  { id: 'taps1000', icon: '🥁', name: '千拍达人', desc: '累计拍击 1000 次', earned: (t) => t.taps >= 1000 },
  { id: 'taps5000', icon: '🎖️', name: '五千拍', desc: '累计拍击 5000 次', earned: (t) => t.taps >= 5000 },
  { id: 'explorer', icon: '🧭', name: '全场景体验', desc: '玩过 6 种以上游戏', earned: (t) => t.kinds >= 6 },
  { id: 'clear10', icon: '🏆', name: '通关第 10 关', desc: '任一游戏闯过第 10 关', earned: (t) => t.level10 },
  { id: 'assess', icon: '🧠', name: '完成评估', desc: '做过一次节拍评估', earned: (t) => t.assessments >= 1 },
];

function tally(records: SessionRecord[], now: Date): Tally {
  const base = records.filter((r) => !isAssessmentRecord(r));
  return {
    base: base.length,
    streak: Math.max(longestStreakDays(base), currentStreakDays(base, now)),
    threeStars: base.filter((r) => sessionStars(r) === 3).length,
    taps: base.reduce((n, r) => n + (Array.isArray(r.trials) ? r.trials.filter((t) => t.inputSource !== 'none').length : 0), 0),
    kinds: new Set(base.map((r) => r.task)).size,
    level10: beatTasks.some((task) => levelProgress(base, task).stars[9] > 0),
    assessments: records.length - base.length,
  };
}

/** All eleven badges, computed from the records; never stored. */
export function earnedBadges(records: SessionRecord[], now: Date = new Date()): Badge[] {
  const t = tally(records, now);
  return badgeRules.map(({ earned, ...badge }) => ({ ...badge, earned: earned(t) }));
}

/** Badges the record adds to the history; a record already in the history counts once. */
export function newBadges(history: SessionRecord[], record: SessionRecord, now: Date = new Date()): Badge[] {
  const others = history.filter((r) => r.id !== record.id);
  const before = new Set(earnedBadges(others, now).filter((b) => b.earned).map((b) => b.id));
  return earnedBadges([...others, record], now).filter((b) => b.earned && !before.has(b.id));
}
