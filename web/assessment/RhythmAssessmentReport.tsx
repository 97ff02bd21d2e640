// The report of one beat assessment: hit rate, timing type, the beat strip
// and the everyday-life texts of the participant's age band, with the
// per-beat record, the prescription hand-off and the PDF export.
import { useEffect, useId, useMemo, useState } from 'react';
import cerebellum from '../assets/pictures/share-card-cerebellum.png';
import { timingColors } from '../gameKit/timingColors';
import type { Participant, SessionRecord } from '../records/trainingTypes';
import { isValidAssessmentRecord } from './assessmentRecord';
import { scoreAssessment } from './assessmentScoring';
import { BeatRecordBlock } from './BeatRecordBlock';
import { BeatStrip } from './BeatStrip';
import { ReportDetailSection } from './ReportDetailSection';
import { ReportRing } from './ReportRing';
import {
  ageAndTime, answeredCount, displayName, formatPercent, medianTile, reportFileName, spreadTile,
} from './reportFormat';
import { reportTypeColors } from './reportTypeColors';
import { ageAtAssessment, classifyRhythmProfile, type LifeGroup, type RhythmProfile } from './rhythmProfile';
import { useReportExport } from './useReportExport';
import './RhythmAssessmentReport.css';

export interface RhythmAssessmentReportProps {
  participant: Participant;
  session: SessionRecord;
  saveFailed?: boolean;
  onRetrySave?: () => void;
  onRetry: () => void;
  onDone: () => void;
  onPrescribe?: (profile: RhythmProfile) => void;
  /** Back to the records list, for a report opened from it. */
  onRecords?: () => void;
}

const CHILD_PHRASES = 6;

function LineIcon({ kind }: { kind: 'sheet' | 'again' | 'export' }) {
  const paths = {
    sheet: 'M6 3h8l4 4v14H6zM14 3v4h4M9 12h6M9 16h6',
    again: 'M4 12a8 8 0 0 1 14-5.3M20 12a8 8 0 0 1-14 5.3M18 3v4h-4M6 21v-4h4',
    export: 'M12 3v11M8 10l4 4 4-4M4 15v5h16v-5',
  };
  return (
    <svg className="rar-icon" viewBox="0 0 24 24" aria-hidden="true">
      <path d={paths[kind]} fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

function LifeCard({ group, limit }: { group: LifeGroup; limit: number }) {
  return (
    <div className="rar-life-card">
      <h3>{group.title}</h3>
      <ul>
        {group.items.slice(0, limit).map((item) => <li key={item}>{item}</li>)}
      </ul>
    </div>
  );
}

function Unavailable({ sameParticipant, onDone }: { sameParticipant: boolean; onDone: () => void }) {
  return (
    <div className="rar-layer rar-unavailable">
      <div className="rar-unavailable-box">
        <h1>暂时无法显示这份报告</h1>
        <p role="alert">
          {sameParticipant ? '这条记录缺少完整的节拍评估信息。' : '报告与当前学员不一致，请返回后重新打开。'}
        </p>
        <button type="button" className="rar-primary" onClick={onDone}>返回训练首页</button>
      </div>
    </div>
  );
}

/** Why the PDF goes without its detail page, for a report without a conclusion. */
function omittedDetailNote(score: { completed: boolean; validTiming: boolean }): string | undefined {
  if (!score.completed) return 'PDF 没有第 2 页（详细解读）：本次没做完，还没有结论。';
  if (!score.validTiming) return 'PDF 没有第 2 页（详细解读）：设备记录有延迟或断开，没有可靠的结论。';
  return undefined;
}

export default function RhythmAssessmentReport(props: RhythmAssessmentReportProps) {
  const { participant, session, saveFailed = false, onRetrySave, onRetry, onDone, onPrescribe, onRecords } = props;
  const reactId = useId();
  const bodyId = `rhythm-assessment-report-${reactId.replace(/[^A-Za-z0-9_-]/g, '')}`;
  const detailId = `${bodyId}-detail`;
  const data = session.rhythmAssessment;
  const score = useMemo(() => scoreAssessment(data), [data]);
  const [recordsOpen, setRecordsOpen] = useState(false);
  const { exporting, status, error, exportReportPdf } = useReportExport({
    bodyId,
    detailId,
    fileName: reportFileName(participant.name, session.startedAt),
    omittedDetail: omittedDetailNote(score),
  });

  useEffect(() => {
    if (!recordsOpen) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setRecordsOpen(false);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [recordsOpen]);

  const sameParticipant = session.participantId === participant.id;
  if (!sameParticipant || !isValidAssessmentRecord(session)) {
    return <Unavailable sameParticipant={sameParticipant} onDone={onDone} />;
  }

  const conclusive = score.completed && score.validTiming;
  const age = ageAtAssessment(participant.birthDate, session.startedAt);
  const profile = classifyRhythmProfile(score.trials, score.targetCount, age);
  const answered = answeredCount(score);
  const median = medianTile(profile.meanMs, answered);
  const spread = spreadTile(profile.sdMs, answered);
  const child = profile.band === 'child';
  const limit = child ? CHILD_PHRASES : Number.POSITIVE_INFINITY;
  const notice = !score.completed
    ? '本次没做完，做满一轮后才会出结论。'
    : !score.validTiming ? '设备记录有延迟或断开，结果可能不准。' : '';
  const expectedAtMs = session.rhythmAssessment.expectedAtMs;

  return (
    <div className="rar-layer">
      {saveFailed && (
        <div className="rar-save-alert" role="alert">
          <span>记录尚未保存到本机</span>
          {onRetrySave && <button type="button" onClick={onRetrySave}>重试保存</button>}
        </div>
      )}
      <div id={bodyId} className="rar-body">
        <div className="rar-backdrop" aria-hidden="true">
          {/* the cerebellum as a raster copy: WebKit refuses to export a canvas an SVG image was drawn into */}
          <img src={cerebellum} alt="" />
        </div>
        <header className="rar-header">
          <div>
            <h1 className="rar-name">{displayName(participant.name)}</h1>
            <p className="rar-meta">{ageAndTime(age, session.startedAt)}</p>
          </div>
          <div className="rar-title">节拍评估报告</div>
        </header>
        {notice && <p className="rar-notice">{notice}</p>}
        <div className={`rar-stage${child ? ' child' : ''}`}>
          <div className="rar-side rar-left">
            {conclusive && (
              <>
                <p className="rar-band">{profile.bandLabel}，生活中可能会这样</p>
                {profile.life.slice(0, 2).map((group) => <LifeCard key={group.title} group={group} limit={limit} />)}
              </>
            )}
          </div>
          <div className="rar-centre">
            <ReportRing hitRate={conclusive ? score.hitRate : null} />
            <div className="rar-type" style={conclusive ? { color: reportTypeColors[profile.type] } : undefined}>
              {conclusive ? profile.name : '—'}
            </div>
            {conclusive && <p className="rar-headline">{profile.headline}</p>}
            <div className="rar-tiles">
              <div className="rar-tile">
                <span className="rar-tile-label">多数时候</span>
                <span className="rar-tile-value">{median.value}{median.unit && <small>{median.unit}</small>}</span>
              </div>
              <div className="rar-tile">
                <span className="rar-tile-label">快慢波动</span>
                <span className="rar-tile-value">{spread.value}{spread.unit && <small>{spread.unit}</small>}</span>
              </div>
            </div>
          </div>
          <div className="rar-side rar-right">
            {conclusive && (
              <>
                <p className="rar-band rar-band-spacer" aria-hidden="true">&nbsp;</p>
                {profile.life.slice(2).map((group) => <LifeCard key={group.title} group={group} limit={limit} />)}
              </>
            )}
          </div>
        </div>
        <div className="rar-bottom">
          <BeatStrip trials={score.trials} width={1800} height={140} />
          <ul className="rar-legend">
            <li><i className="rar-dot" style={{ background: timingColors.early }} />拍早 {formatPercent(score.earlyRate)}</li>
            <li><i className="rar-dot" style={{ background: timingColors.late }} />拍晚 {formatPercent(score.lateRate)}</li>
            {score.exactCount > 0 && (
              <li><i className="rar-dot" style={{ background: timingColors.onTime }} />正好 {formatPercent(score.exactRate)}</li>
            )}
            <li><i className="rar-dot rar-dot-miss" style={{ borderColor: timingColors.miss }} />漏拍 {score.missedCount}</li>
          </ul>
        </div>
        <div className="rar-records">
          <BeatRecordBlock score={score} expectedAtMs={expectedAtMs} />
        </div>
      </div>
      {conclusive && (
        <ReportDetailSection
          id={detailId} name={participant.name} age={age} startedAt={session.startedAt} score={score} profile={profile}
        />
      )}
      <div className="rar-actions">
        <button type="button" onClick={() => setRecordsOpen(true)}><LineIcon kind="sheet" />逐拍记录</button>
        <button type="button" disabled={exporting} onClick={onRetry}><LineIcon kind="again" />再测一次</button>
        <button type="button" className="rar-primary" disabled={exporting} onClick={() => void exportReportPdf()}>
          <LineIcon kind="export" />{exporting ? '正在生成 PDF…' : '导出 PDF'}
        </button>
        {conclusive && onPrescribe && (
          <button type="button" className="rar-primary" disabled={exporting} onClick={() => onPrescribe(profile)}>
            生成训练处方
          </button>
        )}
        {onRecords && <button type="button" disabled={exporting} onClick={onRecords}>返回训练记录</button>}
        <button type="button" disabled={exporting} onClick={onDone}>返回首页</button>
      </div>
      {recordsOpen && (
        <div className="rar-modal-backdrop" onClick={() => setRecordsOpen(false)}>
          <div
            className="rar-modal" role="dialog" aria-modal="true" aria-label="逐拍记录"
            onClick={(event) => event.stopPropagation()}
          >
            <button type="button" className="rar-modal-close" aria-label="关闭" onClick={() => setRecordsOpen(false)}>
              ×
            </button>
            <div className="rar-modal-scroll">
              <BeatRecordBlock score={score} expectedAtMs={expectedAtMs} />
            </div>
          </div>
        </div>
      )}
      {status && <p className="rar-status" role="status">{status}</p>}
      {error && <p className="rar-error" role="alert">{error}</p>}
    </div>
  );
}

export { RhythmAssessmentReport };
