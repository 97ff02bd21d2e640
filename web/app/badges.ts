import type { SessionRecord } from '../records/trainingTypes';
import { longestRunOfDays, recordDayStart, runOfDaysEndingToday, zoneOffset } from './calendar';
import { perHistory } from '../records/recordMemo';
import { figuresOfRecords, roundFigures, type RoundFigures } from './roundFigures';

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

/** What the tally is made from, gathered in one pass so one more record can be added to a copy. */
export interface BadgeCounts {
  base: number;
  days: Set<number>;
  threeStars: number;
  taps: number;
  kinds: Set<string>;
  level10: boolean;
  assessments: number;
}

function emptyCounts(): BadgeCounts {
  return { base: 0, days: new Set(), threeStars: 0, taps: 0, kinds: new Set(), level10: false, assessments: 0 };
}

function copyCounts(c: BadgeCounts): BadgeCounts {
  return { ...c, days: new Set(c.days), kinds: new Set(c.kinds) };
}

function count(c: BadgeCounts, facts: RoundFigures): void {
  if (facts.assessment) {
    c.assessments += 1;
    return;
  }
  c.base += 1;
  const day = recordDayStart(facts);
  if (day !== undefined) c.days.add(day);
  if (facts.threeStars) c.threeStars += 1;
  c.taps += facts.taps;
  c.kinds.add(facts.task);
  c.level10 ||= facts.level10;
}

// Shared answers: a caller adds to a copy.
const countAll = perHistory((records: readonly RoundFigures[]): BadgeCounts => {
  const c = emptyCounts();
  for (const r of records) count(c, r);
  return c;
}, zoneOffset);

function tallyOf(c: BadgeCounts, now: Date): Tally {
  return {
    base: c.base,
    streak: Math.max(longestRunOfDays(c.days), runOfDaysEndingToday(c.days, now)),
    threeStars: c.threeStars,
    taps: c.taps,
    kinds: c.kinds.size,
    level10: c.level10,
    assessments: c.assessments,
  };
}

function earnedFrom(t: Tally): Badge[] {
  return badgeRules.map(({ earned, ...badge }) => ({ ...badge, earned: earned(t) }));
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

/** All eleven badges, computed from the records; never stored. */
export function earnedBadges(records: readonly SessionRecord[], now: Date = new Date()): Badge[] {
  return earnedBadgesOf(figuresOfRecords(records), now);
}

/** `earnedBadges` from counts kept of the rounds. */
export function badgesFromCounts(counts: BadgeCounts, now: Date = new Date()): Badge[] {
  return earnedFrom(tallyOf(counts, now));
}

/** `earnedBadges` from the rounds' figures. */
export function earnedBadgesOf(rounds: readonly RoundFigures[], now: Date = new Date()): Badge[] {
  return earnedFrom(tallyOf(countAll(rounds), now));
}

/** Badges the record adds to the history; a record already in the history counts once. */
export function newBadges(history: readonly SessionRecord[], record: SessionRecord, now: Date = new Date()): Badge[] {
  return newBadgesAgainst(figuresOfRecords(history), record, now);
}

/** `newBadges` against the figures of the earlier rounds. */
export function newBadgesAgainst(history: readonly RoundFigures[], record: SessionRecord, now: Date = new Date()): Badge[] {
  const others = countAll(history.filter((r) => r.id !== record.id));
  const before = new Set(earnedFrom(tallyOf(others, now)).filter((b) => b.earned).map((b) => b.id));
  const after = copyCounts(others);
  count(after, roundFigures(record));
  return earnedFrom(tallyOf(after, now)).filter((b) => b.earned && !before.has(b.id));
}

/** Tallies the history ahead of time, as the result view after the next round will. */
export function warmBadgeTally(history: readonly RoundFigures[]): void {
  countAll(history);
}
