import type { OrgProfile } from '../../accounts/orgProfile';
import type { ResultStats } from '../resultAnalytics';
import cerebellum from '../../assets/pictures/share-card-cerebellum.png';
import { CardSparkline } from './CardSparkline';
import { StarRow } from './StarRow';
import './ShareCard.css';

export interface ShareCardProps {
  /** The round's id; the card's element id is "rs-card-" and this id. */
  sessionId: string;
  startedAt: string;
  org: OrgProfile;
  participantName: string;
  gameName: string;
  statusLine?: string;
  stars: number | null;
  stats: ResultStats;
  brainTag?: string;
}

const SPARK_COUNT = 10;

export const shareCardElementId = (sessionId: string): string => `rs-card-${sessionId}`;

/** The sparkline's caption: "最近 {n} 次 · {title without 趋势}", plus the first summary tile when it has a value. */
export function sparklineCaption(stats: ResultStats, count: number): string {
  const title = stats.trend.title.replace('趋势', '');
  const tile = stats.summary[0];
  const tileText = tile && tile.value !== '' && tile.value !== '—' ? ` · ${tile.label} ${tile.value}` : '';
  return `最近 ${count} 次 · ${title}${tileText}`;
}

/** The 1080 x 1920 portrait card that the share action renders to a PNG; kept out of view. */
export function ShareCard({ sessionId, startedAt, org, participantName, gameName, statusLine, stars, stats, brainTag }: ShareCardProps) {
  const orgName = org.name.trim() || 'Tempovia';
  const spark = stats.trend.points.slice(-SPARK_COUNT).map((p) => p.value);
  return (
    <div id={shareCardElementId(sessionId)} className="rs-card" aria-hidden="true">
      {/* the report's cerebellum as a raster copy: WebKit refuses to export a canvas an SVG image was drawn into */}
      <img className="rs-card-bg" src={cerebellum} alt="" />
      <div className="rs-card-org">
        {org.logo && <img className="rs-card-logo" src={org.logo} alt="" />}
        <span className="rs-card-org-name">{orgName}</span>
      </div>
      <div className="rs-card-kicker">节拍训练成绩</div>
      <div className="rs-card-name">{participantName}</div>
      <div className="rs-card-game">
        {gameName}
        {statusLine ? ` · ${statusLine}` : ''}
      </div>
      {stars !== null && (
        <div className="rs-card-stars">
          <StarRow count={stars} size="card" />
        </div>
      )}
      <div className="rs-card-hero">
        <span className="rs-card-hero-value">{stats.heroValue}</span>
        <span className="rs-card-hero-unit">{stats.heroUnit}</span>
      </div>
      <div className="rs-card-label">
        {stats.heroLabel}
        {stats.newBest ? ' · 个人新纪录' : ''}
      </div>
      {spark.length > 1 && (
        <div className="rs-card-trend">
          <CardSparkline values={spark} />
          <div className="rs-card-trend-line">{sparklineCaption(stats, spark.length)}</div>
        </div>
      )}
      {brainTag && <div className="rs-card-tag">{brainTag}</div>}
      <div className="rs-card-footer">
        {org.qr && <img className="rs-card-qr" src={org.qr} alt="" />}
        <div className="rs-card-footer-text">
          <div className="rs-card-footer-name">{orgName}</div>
          <div className="rs-card-date">{new Date(startedAt).toLocaleDateString('zh-CN')}</div>
        </div>
      </div>
    </div>
  );
}
