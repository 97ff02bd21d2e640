import type { CSSProperties, ReactNode } from 'react';
import { scoreAxes, type UnifiedScore } from './unifiedScore';
import './ScoreCard.css';

export interface ScoreCardProps {
  score: UnifiedScore;
  title?: string;
  subtitle?: string;
  aside?: ReactNode;
  dataNote?: string;
  compact?: boolean;
  tone?: 'light' | 'dark';
}

function ScoreAxis({ label, hint, token, value }: { label: string; hint: string; token: string; value: number | null }) {
  const style = { '--cv-score-axis-color': `var(${token})` } as CSSProperties;
  if (value === null) {
    return (
      <div className="cv-score-axis cv-score-axis-empty" style={style}>
        <div className="cv-score-axis-head">
          <span className="cv-score-axis-dot" />
          <span className="cv-score-axis-label">
            {label}
            <span className="cv-visually-hidden"> 无数据</span>
          </span>
          <span className="cv-score-axis-value">—</span>
        </div>
        <div className="cv-score-axis-track" />
        <div className="cv-score-axis-hint">本局无此项数据</div>
      </div>
    );
  }
  const width = Math.min(100, Math.max(0, value));
  return (
    <div className="cv-score-axis" style={style}>
      <div className="cv-score-axis-head">
        <span className="cv-score-axis-dot" />
        <span className="cv-score-axis-label">{label}</span>
        <span className="cv-score-axis-value">{value}</span>
      </div>
      <div className="cv-score-axis-track" role="img" aria-label={`${label} ${value} 分`}>
        <div className="cv-score-axis-fill" style={{ width: `${width}%` }} />
      </div>
      <div className="cv-score-axis-hint">{hint}</div>
    </div>
  );
}

export function ScoreCard({ score, title, subtitle, aside, dataNote, compact = false, tone = 'light' }: ScoreCardProps) {
  const classes = ['cv-score-card', compact && 'cv-score-card-compact', tone === 'dark' && 'cv-score-card-dark'].filter(Boolean).join(' ');
  const badgeStyle = { '--cv-score-grade-color': `var(${score.gradeToken})` } as CSSProperties;
  return (
    <section className={classes}>
      <div className="cv-score-head">
        <div className="cv-score-badge" style={badgeStyle}>
          <span className="cv-score-grade">{score.grade}</span>
          <span className="cv-score-grade-label">{score.gradeLabel}</span>
        </div>
        <div className="cv-score-main">
          {title && <div className="cv-score-title">{title}</div>}
          <div className="cv-score-total">
            <span className="cv-score-total-value">{score.total === null ? '—' : Math.round(score.total)}</span>
            <span className="cv-score-total-unit">综合分</span>
          </div>
          {subtitle && <div className="cv-score-subtitle">{subtitle}</div>}
        </div>
        {aside && <div className="cv-score-aside">{aside}</div>}
      </div>
      <div className="cv-score-axes">
        {scoreAxes.map((axis) => (
          <ScoreAxis key={axis.key} label={axis.label} hint={axis.hint} token={axis.token} value={score.axes[axis.key]} />
        ))}
      </div>
      {dataNote && <div className="cv-score-note">{dataNote}</div>}
    </section>
  );
}
