import { useState, type ComponentType, type ReactNode } from 'react';
import type { HistoryFigures } from './historyFigures';
import {
  assessmentStatusText, hitRateText, recordTimeLabel, sinceText, stageChange, stageValueText, type RecordsFigures, type StageMetric,
} from './records';
import { RowSparkline } from './RowSparkline';
import { taskCatalog, taskTitle } from './taskCatalog';
import { pictureUrl } from '../gameKit/taskPictures';
import { gradeOf } from './unifiedScore';
import './RecordsView.css';
import { heroUnitOf } from './gameRegistry';

/** What the stage section hands its chart; the result page's trend chart takes exactly these. */
export interface StageChartProps {
  points: Array<{ at: string; value: number }>;
  unit: string;
  higherBetter: boolean;
  labelOf?: (index: number, isLast: boolean) => string;
  emptyText?: string;
}

export interface RecordsViewProps {
  participantName: string;
  /** What it shows of the participant's records. */
  figures: RecordsFigures;
  topBar: ReactNode;
  /** Shows a record's result (the record is read then). */
  openSession: (round: HistoryFigures) => void;
  openLeaderboard: () => void;
  /** The trend chart of the stage section. */
  StageChart: ComponentType<StageChartProps>;
}

type Tab = 'games' | 'recent' | 'assessments' | 'badges';

const stageEmptyText = '完成两次节拍类训练后，这里显示阶段变化';

function TaskPicture({ task }: { task: string }) {
  const image = pictureUrl(taskCatalog.find((e) => e.task === task)?.image ?? '');
  return image ? <img className="rr-pic" src={image} alt="" /> : <span className="rr-pic" aria-hidden="true" />;
}

function GradeChip({ total }: { total: number | null }) {
  if (total === null) return null;
  const grade = gradeOf(total);
  return (
    <span className="rr-grade" style={{ background: `var(${grade.token})` }} title={`综合 ${total} 分 · ${grade.label}`}>
      {grade.grade}
    </span>
  );
}

/** A participant's training history: totals, the stage comparison and the four tabs. */
export default function RecordsView({
  participantName,
  figures,
  topBar,
  openSession,
  openLeaderboard,
  StageChart,
}: RecordsViewProps) {
  const [tab, setTab] = useState<Tab>('games');
  const [metric, setMetric] = useState<StageMetric>('accuracy');
  const { overview, stage, games, badges, recent, assessments } = figures;
  const change = stageChange(stage.points, metric);
  const first = stage.points[0];
  const last = stage.points[stage.points.length - 1];
  const earnedCount = badges.filter((b) => b.earned).length;
  const tiles: Array<[ReactNode, string]> = [
    [overview.total, '累计训练'],
    [<>{overview.days}<small>天</small></>, '训练天数'],
    [<>{overview.last7}<small>次</small></>, '近 7 天'],
    [<>{overview.minutes}<small>分钟</small></>, '累计时长'],
    [<>{overview.streak}<small>天</small></>, '连续练习'],
  ];
  const tabs: Array<[Tab, string]> = [
    ['games', '各游戏'],
    ['recent', '最近训练'],
    ['assessments', assessments.length > 0 ? `评估 ${assessments.length}` : '评估'],
    ['badges', `勋章 ${earnedCount}`],
  ];
  const empty = <p className="rr-empty">还没有训练记录</p>;

  return (
    <main className="rr-view">
      {topBar}
      <header className="rr-head">
        <h1>训练记录</h1>
        <p className="rr-who">
          {participantName}
          {sinceText(overview.since)}
        </p>
        <div className="rr-tiles">
          {tiles.map(([value, caption]) => (
            <div key={caption} className="rr-tile">
              <strong>{value}</strong>
              <span>{caption}</span>
            </div>
          ))}
        </div>
      </header>

      <section className="rr-stage" aria-label="阶段对比">
        <div className="rr-stage-head">
          <h2>
            阶段对比 <small>节拍类游戏 · 按{stage.unit}</small>
          </h2>
          <div className="rr-metrics">
            <button type="button" aria-pressed={metric === 'accuracy'} className={metric === 'accuracy' ? 'active' : undefined} onClick={() => setMetric('accuracy')}>
              节拍正确率
            </button>
            <button type="button" aria-pressed={metric === 'error'} className={metric === 'error' ? 'active' : undefined} onClick={() => setMetric('error')}>
              中位误差
            </button>
          </div>
        </div>
        {change && first && last && (
          <p className="rr-compare">
            <span>
              {first.label} {stageValueText(first, metric)}
            </span>
            <span aria-hidden="true"> → </span>
            <span>
              {last.label} {stageValueText(last, metric)}
            </span>
            <strong className={change.good ? 'rr-change good' : 'rr-change'}>{change.text}</strong>
          </p>
        )}
        <StageChart
          points={stage.points.map((p) => ({ at: p.at, value: metric === 'accuracy' ? p.accuracy : p.medianError }))}
          unit={metric === 'accuracy' ? '%' : 'ms'}
          higherBetter={metric === 'accuracy'}
          labelOf={(i) => stage.points[i].label}
          emptyText={stageEmptyText}
        />
      </section>

      <nav className="rr-tabs" role="tablist">
        {tabs.map(([id, label]) => (
          <button key={id} type="button" role="tab" aria-selected={tab === id} className={tab === id ? 'active' : undefined} onClick={() => setTab(id)}>
            {label}
          </button>
        ))}
        <button type="button" className="rr-board-link" onClick={openLeaderboard}>
          排行榜 ›
        </button>
      </nav>

      <section className="rr-panel" role="tabpanel">
        {tab === 'games' &&
          (games.length === 0
            ? empty
            : games.map((g) => (
                <button key={g.task} type="button" className="rr-row" onClick={() => openSession(g.last)}>
                  <TaskPicture task={g.task} />
                  <span className="rr-main">
                    <strong>{taskTitle(g.task)}</strong>
                    <small>{`${g.count} 次 · 最佳 ${g.best}${g.unit}`}</small>
                  </span>
                  <RowSparkline values={g.spark} />
                  <span className="rr-value">{`${g.latest}${g.unit}`}</span>
                </button>
              )))}
        {tab === 'recent' &&
          (recent.length === 0
            ? empty
            : recent.map((r) => (
                <button key={r.id} type="button" className="rr-row" onClick={() => openSession(r)}>
                  <TaskPicture task={r.task} />
                  <span className="rr-main">
                    <strong>{r.title}</strong>
                    <small>{`${recordTimeLabel(r.startedAt)} · ${r.pace}`}</small>
                  </span>
                  <GradeChip total={r.score} />
                  <span className="rr-value">{`${r.hero}${heroUnitOf(r.task)}`}</span>
                </button>
              )))}
        {tab === 'assessments' &&
          (assessments.length === 0 ? (
            <p className="rr-empty">还没有做过节拍评估</p>
          ) : (
            assessments.map((r) => (
              <button key={r.id} type="button" className="rr-row" onClick={() => openSession(r)}>
                <span className="rr-main">
                  <strong>节拍评估</strong>
                  <small>{`${recordTimeLabel(r.startedAt)} · ${assessmentStatusText(r.reading)}`}</small>
                </span>
                <span className="rr-value">{hitRateText(r.reading.hitRate)}</span>
              </button>
            ))
          ))}
        {tab === 'badges' && (
          <ul className="rr-badges">
            {badges.map((b) => (
              <li key={b.id} className={b.earned ? 'earned' : undefined}>
                <span className="rr-badge-icon" aria-hidden="true">
                  {b.icon}
                </span>
                <strong>{b.name}</strong>
                <small>{b.desc}</small>
              </li>
            ))}
          </ul>
        )}
      </section>
    </main>
  );
}
