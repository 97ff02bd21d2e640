import { useMemo, useState } from 'react';
import type { SessionRecord } from '../../records/trainingTypes';
import { newBadgesAgainst } from '../badges';
import { sessionStars } from '../levels';
import { resultStatsAgainst, type StatTile, type TimingDistribution } from '../resultAnalytics';
import type { RoundFigures } from '../roundFigures';
import { ScoreCard } from '../ScoreCard';
import { timingColors } from '../../gameKit/timingColors';
import { unifiedScoreForRecord } from '../unifiedScore';
import { useOrgProfile } from '../useOrgProfile';
import { ShareCard, shareCardElementId } from './ShareCard';
import { shareCardFileName } from './shareFileName';
import { StarRow } from './StarRow';
import { TrendChart } from './TrendChart';
import { useShareCard } from './useShareCard';
import './SessionResultView.css';

export interface SessionResultViewProps {
  participantName: string;
  gameName: string;
  /** One line of the round's settings. */
  params: string;
  session: SessionRecord;
  /** The figures of the participant's rounds. */
  history: readonly RoundFigures[];
  saveFailed: boolean;
  statusLine?: string;
  extraAction?: { label: string; onClick: () => void };
  onAgain?: () => void;
  onAdjust?: () => void;
  onHome: () => void;
  /** Back to the records list, for a round opened from it. */
  onRecords?: () => void;
  brainTag?: string;
}

const WINDOWS = [
  { size: 10, label: '近 10 次' },
  { size: 30, label: '近 30 次' },
  { size: Infinity, label: '全部' },
];
const WINDOW_BUTTONS_FROM = 11;

const markOf = (good: boolean | undefined): string => (good === undefined ? '' : good ? ' good' : ' bad');

function Tiles({ tiles, className }: { tiles: StatTile[]; className: string }) {
  return (
    <div className={className}>
      {tiles.map((tile) => (
        <div key={tile.label} className={`rs-tile${markOf(tile.good)}`}>
          <strong>{tile.value}</strong>
          <span>{tile.label}</span>
        </div>
      ))}
    </div>
  );
}

function Distribution({ d }: { d: TimingDistribution }) {
  return (
    <div className="rs-dist">
      <div className="rs-dist-head">
        <span>
          每一拍落在哪 <small>±{d.window} 毫秒内算准</small>
        </span>
        <span className="rs-dist-note">{d.note}</span>
      </div>
      <div className="rs-dist-bar">
        <span style={{ width: `${d.early}%`, background: timingColors.early }} />
        <span style={{ width: `${d.good}%`, background: timingColors.onTime }} />
        <span style={{ width: `${d.late}%`, background: timingColors.late }} />
      </div>
      <div className="rs-dist-legend">
        <span style={{ color: timingColors.early }}>偏早 {d.early}%</span>
        <span style={{ color: timingColors.onTime }}>准 {d.good}%</span>
        <span style={{ color: timingColors.late }}>偏晚 {d.late}%</span>
      </div>
    </div>
  );
}

/** The page after a round: score card, stars, hero figure, tiles, trend, actions and the share card. */
export function SessionResultView({
  participantName, gameName, params, session, history, saveFailed, statusLine, extraAction, onAgain, onAdjust, onHome,
  onRecords, brainTag,
}: SessionResultViewProps) {
  const stats = useMemo(() => resultStatsAgainst(session, history), [session, history]);
  const stars = useMemo(() => sessionStars(session), [session]);
  const badges = useMemo(() => newBadgesAgainst(history, session), [history, session]);
  const score = useMemo(() => unifiedScoreForRecord(session), [session]);
  const org = useOrgProfile();
  const [windowSize, setWindowSize] = useState(10);
  const { status, share } = useShareCard(
    shareCardElementId(session.id),
    shareCardFileName(participantName, gameName, session.startedAt),
  );

  const { trend } = stats;
  const shownPoints = Number.isFinite(windowSize) ? trend.points.slice(-windowSize) : trend.points;

  return (
    <div className="rs-page">
      <header className="rs-head">
        <div className="rs-head-main">
          <span className={`rs-mark${saveFailed ? ' failed' : ''}`}>{saveFailed ? '!' : '✓'}</span>
          <div>
            <h1>
              {participantName} · {gameName}
            </h1>
            <small>
              {params}
              {saveFailed ? ' · 保存失败' : ''}
            </small>
          </div>
        </div>
        <div className="rs-head-count">
          这个游戏第 {stats.sessionNumber} 次{stats.streakDays > 1 ? ` · 连续练 ${stats.streakDays} 天` : ''}
        </div>
      </header>
      {saveFailed && (
        <div className="rs-warning" role="alert">
          本次记录还没有写入主数据文件，请不要退出 App，并重新完成一次训练。
        </div>
      )}

      <section className="rs-hero">
        <ScoreCard score={score} title={gameName} subtitle={params} compact tone="dark" />
        {stars !== null && <StarRow count={stars} />}
        {stars !== null && <div className="rs-scale-note">星级看节拍正确率，等级看综合分</div>}
        <div className="rs-hero-label">
          {stats.heroLabel}
          {stats.heroScale && <small className="rs-scale-note">{` · ${stats.heroScale}`}</small>}
        </div>
        <div className="rs-hero-value">
          <strong>{stats.heroValue}</strong>
          <span>{stats.heroUnit}</span>
        </div>
        {stats.newBest && <div className="rs-best">★ 个人新纪录</div>}
        {statusLine && <div className="rs-status-line">{statusLine}</div>}
        {badges.length > 0 && (
          <div className="rs-badges">
            {badges.map((badge) => (
              <span key={badge.id} className="rs-badge">
                {badge.icon} 新勋章 · {badge.name}
              </span>
            ))}
          </div>
        )}
        {stats.compare && (
          <div className="rs-compare">
            {stats.compare.label} <strong className={markOf(stats.compare.good).trim() || undefined}>{stats.compare.value}</strong>
            {stats.compare.delta ? ` · ${stats.compare.delta}` : ''}
          </div>
        )}
        <Tiles tiles={stats.tiles} className="rs-tiles" />
        {stats.distribution && <Distribution d={stats.distribution} />}
      </section>

      <section className="rs-trend">
        <div className="rs-trend-head">
          <h2>
            {trend.title} <small>{trend.hint}</small>
          </h2>
          {trend.points.length >= WINDOW_BUTTONS_FROM && (
            <div className="rs-trend-windows">
              {WINDOWS.map((w) => (
                <button
                  key={w.label}
                  type="button"
                  className={w.size === windowSize ? 'active' : undefined}
                  aria-pressed={w.size === windowSize}
                  onClick={() => setWindowSize(w.size)}
                >
                  {w.label}
                </button>
              ))}
            </div>
          )}
        </div>
        <TrendChart points={shownPoints} unit={trend.unit} higherBetter={trend.higherBetter} />
        <Tiles tiles={stats.summary} className="rs-tiles rs-summary" />
      </section>

      <div className="rs-actions">
        {extraAction && (
          <button type="button" className="primary" onClick={extraAction.onClick}>
            {extraAction.label}
          </button>
        )}
        {onAgain && (
          <button type="button" className={extraAction ? undefined : 'primary'} onClick={onAgain}>
            再来一次
          </button>
        )}
        {onAdjust && (
          <button type="button" onClick={onAdjust}>
            调整参数
          </button>
        )}
        <button type="button" onClick={() => void share()}>
          分享卡
        </button>
        {onRecords && (
          <button type="button" onClick={onRecords}>
            返回训练记录
          </button>
        )}
        <button type="button" onClick={onHome}>
          返回首页
        </button>
      </div>
      {status && <div className="rs-share-status">{status}</div>}

      <ShareCard
        sessionId={session.id}
        startedAt={session.startedAt}
        org={org}
        participantName={participantName}
        gameName={gameName}
        statusLine={statusLine}
        stars={stars}
        stats={stats}
        brainTag={brainTag}
      />
    </div>
  );
}
