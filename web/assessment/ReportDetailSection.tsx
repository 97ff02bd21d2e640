// PDF page 2: the profile's summary and every phrase of the four life groups.
// Built off-screen; never seen on the page.
import type { AssessmentScore } from './assessmentScoring';
import { ageAndTime, displayName, formatPercent, medianText } from './reportFormat';
import { reportTypeColors } from './reportTypeColors';
import type { RhythmProfile } from './rhythmProfile';

export interface ReportDetailSectionProps {
  id: string;
  name: string;
  age: number | undefined;
  startedAt: unknown;
  score: AssessmentScore;
  profile: RhythmProfile;
}

export function ReportDetailSection({ id, name, age, startedAt, score, profile }: ReportDetailSectionProps) {
  const median = medianText(profile.meanMs);
  return (
    <section id={id} className="rar-detail" aria-hidden="true">
      <header className="rar-detail-header">
        <div>
          <div className="rar-detail-name">{displayName(name)}</div>
          <div className="rar-detail-meta">{ageAndTime(age, startedAt)}</div>
        </div>
        <div className="rar-detail-summary">
          <div className="rar-detail-type" style={{ color: reportTypeColors[profile.type] }}>{profile.name}</div>
          <div className="rar-detail-line">
            跟上鼓点 {formatPercent(score.hitRate)} · 多数时候 {median.value}{median.unit} · 快慢波动 ±{profile.sdMs} 毫秒
          </div>
        </div>
      </header>
      <p className="rar-detail-band">{profile.bandLabel}，生活中可能会这样</p>
      <div className="rar-detail-grid">
        {profile.life.map((group) => (
          <div key={group.title} className="rar-detail-card">
            <h3>{group.title}</h3>
            <ol>
              {group.items.map((item) => <li key={item}>{item}</li>)}
            </ol>
          </div>
        ))}
      </div>
    </section>
  );
}
