import { useMemo, useState, type ReactNode } from 'react';
import type { Participant, SessionRecord } from '../records/trainingTypes';
import {
  ageBandOf, ageBands, boards, boardStanding, boardValueText, computeBoard, entrantsOf, initialChoices, listedEntries,
  weekLabel, type BoardEntry, type BoardId, type LeaderboardChoices,
} from './leaderboard';
import { beatTasks } from './levels';
import { taskTitle } from './taskCatalog';
import './LeaderboardView.css';

export interface LeaderboardViewProps {
  participants: Participant[];
  sessions: SessionRecord[];
  /** The records the initial choices come from, when not all of `sessions`. */
  choiceSessions?: SessionRecord[];
  selectedId: string;
  topBar: ReactNode;
}

const avatarText = (name: string) => Array.from(name).at(-1) ?? '';

function emptyHint(board: BoardId, game: string, level: number): string {
  if (board === 'progress') return '上周和本周都练过，就能上进步榜';
  if (board === 'streak') return '今天练一局，就能上打卡榜';
  return `本周去「${taskTitle(game)}」打一局第 ${level} 关，就能上榜`;
}

function description(board: BoardId, game: string, level: number): string {
  if (board === 'progress') return '本周平均正确率比上周提高多少';
  if (board === 'streak') return '每天练一次，断一天从头算';
  return `${taskTitle(game)} · 第 ${level} 关 · 本周最好成绩`;
}

function PodiumStep({ entry, rank, board, mine }: { entry?: BoardEntry; rank: number; board: BoardId; mine: boolean }) {
  if (!entry) return <div className={`lb-step lb-step-${rank} lb-step-empty`} />;
  return (
    <div className={`lb-step lb-step-${rank}${mine ? ' me' : ''}`}>
      {rank === 1 && (
        <span className="lb-crown" aria-hidden="true">
          ♛
        </span>
      )}
      <span className="lb-avatar">{avatarText(entry.name)}</span>
      <strong className="lb-name">{entry.name}</strong>
      {entry.age !== undefined && <span className="lb-age">{entry.age} 岁</span>}
      <span className="lb-value">{boardValueText(board, entry.value)}</span>
      <span className="lb-rank">{rank}</span>
    </div>
  );
}

/** The weekly boards of every participant on this device. */
export default function LeaderboardView({ participants, sessions, choiceSessions, selectedId, topBar }: LeaderboardViewProps) {
  const entrants = useMemo(() => entrantsOf(participants), [participants]);
  const me = entrants.find((e) => e.id === selectedId);
  const [choices, setChoices] = useState<LeaderboardChoices>(() => initialChoices(choiceSessions ?? sessions, me));
  const { board, game, level, band } = choices;
  const choose = (change: Partial<LeaderboardChoices>) => setChoices((c) => ({ ...c, ...change }));
  const now = new Date();
  const entries = useMemo(
    () => computeBoard(board, sessions, entrants, { game, level, band, now: new Date() }),
    [board, game, level, band, sessions, entrants],
  );
  const standing = boardStanding(entries, selectedId);
  const chosenBand = ageBands.find((b) => b.id === band);
  const accuracyBoard = board === 'age' || board === 'all';
  const podium = [entries[1], entries[0], entries[2]];
  const ranks = [2, 1, 3];

  return (
    <main className="lb-view">
      {topBar}
      <header className="lb-head">
        <h1>排行榜</h1>
        <p className="lb-week">本周 · {weekLabel(now)} · 周日 24 点结算</p>
        {accuracyBoard && (
          <div className="lb-pickers">
            <select className="cv-select" aria-label="游戏" value={game} onChange={(e) => choose({ game: e.target.value })}>
              {beatTasks.map((task) => (
                <option key={task} value={task}>
                  {taskTitle(task)}
                </option>
              ))}
            </select>
            <div className="lb-stepper">
              <button type="button" aria-label="上一关" disabled={level <= 1} onClick={() => choose({ level: level - 1 })}>
                ‹
              </button>
              <span>第 {level} 关</span>
              <button type="button" aria-label="下一关" disabled={level >= 10} onClick={() => choose({ level: level + 1 })}>
                ›
              </button>
            </div>
          </div>
        )}
      </header>
      <nav className="lb-tabs" role="tablist">
        {boards.map((b) => (
          <button
            key={b.id}
            type="button"
            role="tab"
            aria-selected={b.id === board}
            className={b.id === board ? 'active' : undefined}
            onClick={() => choose({ board: b.id })}
          >
            {b.label}
            {b.id === 'age' && chosenBand ? ` · ${chosenBand.label}` : ''}
          </button>
        ))}
      </nav>
      {board === 'age' && (
        <div className="lb-bands">
          {ageBands.map((b) => (
            <button
              key={b.id}
              type="button"
              aria-pressed={b.id === band}
              className={b.id === band ? 'active' : undefined}
              onClick={() => choose({ band: b.id })}
            >
              {b.label}
            </button>
          ))}
        </div>
      )}
      <p className="lb-desc">{description(board, game, level)}</p>
      {entries.length > 0 ? (
        <>
          <section className="lb-podium" aria-label="前三名">
            {podium.map((entry, i) => (
              <PodiumStep key={ranks[i]} entry={entry} rank={ranks[i]} board={board} mine={entry?.id === selectedId} />
            ))}
          </section>
          <ol className="lb-list" start={4}>
            {listedEntries(entries).map((entry, i) => (
              <li key={entry.id} className={entry.id === selectedId ? 'me' : undefined}>
                <span className="lb-rank">{i + 4}</span>
                <span className="lb-avatar small">{avatarText(entry.name)}</span>
                <span className="lb-name">
                  {entry.name}
                  {entry.age !== undefined ? ` · ${entry.age} 岁` : ''}
                </span>
                <span className="lb-value">{boardValueText(board, entry.value)}</span>
              </li>
            ))}
          </ol>
        </>
      ) : (
        <div className="lb-empty">
          <p>这个榜还没有人上榜</p>
          <p className="lb-hint">{emptyHint(board, game, level)}</p>
        </div>
      )}
      {me && (
        <footer className="lb-footer">
          {standing && <span className="lb-rank">{standing.rank}</span>}
          <span className="lb-avatar gold">{avatarText(me.name)}</span>
          <strong className="lb-name">{me.name}（我）</strong>
          {standing ? (
            <>
              <span className="lb-goal">
                {standing.rank === 1
                  ? '第一名，守住它'
                  : standing.gap > 0
                    ? board === 'streak'
                      ? `再练 ${standing.gap} 天 · ${standing.goal}`
                      : `再高 ${standing.gap}% · ${standing.goal}`
                    : ''}
              </span>
              <span className="lb-value">{boardValueText(board, standing.me.value)}</span>
            </>
          ) : (
            <span className="lb-goal">
              {board === 'age' && ageBandOf(me.age)?.id !== band ? '不在这个年龄段' : '本周还没上榜'}
            </span>
          )}
        </footer>
      )}
    </main>
  );
}
