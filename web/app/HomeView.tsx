import { useMemo, type ReactNode } from 'react';
import type { Participant, SessionRecord } from '../records/trainingTypes';
import { descriptorOf, isTaskPlayable } from './gameRegistry';
import PrescriptionBox from './PrescriptionBox';
import type { Prescription, PrescriptionItem } from './prescriptions';
import { homeFigures, type HomeFigures } from './homeFigures';
import { taskBrainTag, taskCatalog } from './taskCatalog';
import { pictureUrl } from '../gameKit/taskPictures';
import './HomeView.css';

export interface HomeViewProps {
  participant?: Participant;
  sessions: SessionRecord[];
  /** The figures from the account's summaries, while the history is still being read. */
  figures?: Omit<HomeFigures, 'tendency'> & { tendency: string };
  topBar: ReactNode;
  openMembers: () => void;
  start: (task: string) => void;
  startAssessment: () => void;
  openRecords: () => void;
  openLeaderboard: () => void;
  /** The selected participant's prescription, or none. */
  prescription?: Prescription | null;
  /** The records the prescription box reads, when not `sessions`. */
  prescriptionSessions?: SessionRecord[];
  openPrescribed: (item: PrescriptionItem) => void;
}

const TENDENCY_LABELS: Record<string, string> = { 偏快: '略提前', 偏慢: '略滞后', 快慢相近: '稳定' };

/** The start page: the participant's figures, the main actions and the training scenes. */
export default function HomeView(props: HomeViewProps) {
  const { participant, sessions, topBar, openMembers, start, startAssessment, openRecords, openLeaderboard, prescription, prescriptionSessions, openPrescribed } = props;
  const summarised = props.figures;
  const stats = useMemo(() => summarised ?? homeFigures(sessions), [summarised, sessions]);
  const tapped = stats.tappedCount > 0;
  const figures: Array<[string, string]> = [
    // the same count as the records view's: drive and colour rounds are training too
    [String(stats.rounds), '累计训练'],
    [tapped ? `${stats.accuracy}%` : '—', '节拍正确率'],
    [tapped ? `${stats.medianAbsoluteError} ms` : '—', '中位误差'],
    [TENDENCY_LABELS[stats.tendency] ?? '—', '节奏倾向'],
  ];
  return (
    <main className="rp-home">
      <div className="rp-bg" aria-hidden="true" />
      <div className="rp-brain" aria-hidden="true" />
      {topBar}
      <section className="rp-hero">
        <p className="rp-eyebrow">TEMPOVIA</p>
        <h1>让动作跟上节拍</h1>
        <p className="rp-lead">小脑负责预测“下一拍”在什么时候。跟拍越准，时间预测越稳。</p>
        {participant ? (
          <>
            <div className="rp-stats">
              {figures.map(([value, caption]) => (
                <div key={caption} className="rp-stat">
                  <strong>{value}</strong>
                  <span>{caption}</span>
                </div>
              ))}
            </div>
            <div className="rp-actions">
              <button type="button" className="rp-primary" onClick={startAssessment}>
                开始节拍评估
              </button>
              <button type="button" onClick={openRecords}>
                训练记录 <span aria-hidden="true">›</span>
              </button>
              <button type="button" onClick={openLeaderboard}>
                排行榜 <span aria-hidden="true">›</span>
              </button>
            </div>
            {prescription && (
              <PrescriptionBox prescription={prescription} sessions={prescriptionSessions ?? sessions} openPrescribed={openPrescribed} startAssessment={startAssessment} />
            )}
          </>
        ) : (
          <>
            <div className="rp-stats" />
            <div className="rp-actions">
              <button type="button" className="rp-primary" onClick={openMembers}>
                先建立训练对象
              </button>
            </div>
          </>
        )}
      </section>
      <section className="rp-scenes">
        <h2>选择训练场景</h2>
        <div className="rp-scene-grid">
          {taskCatalog.map((entry) => {
            const tag = taskBrainTag(entry.task);
            // A game that sets itself up has no settings page: without its game the card cannot lead anywhere.
            const opens = !descriptorOf(entry.task)?.ownSetup || isTaskPlayable(entry.task);
            const image = pictureUrl(entry.image);
            return (
              <button
                key={entry.task}
                type="button"
                className={`rp-scene ${entry.className}`}
                style={image ? { backgroundImage: `url("${image}")` } : undefined}
                disabled={!participant || !opens}
                onClick={() => start(entry.task)}
              >
                <span className="rp-scene-label">
                  <span className="rp-scene-meta">{entry.meta}</span>
                  <strong>{entry.title}</strong>
                  {tag && <small className="rp-scene-tag">{tag}</small>}
                </span>
              </button>
            );
          })}
        </div>
      </section>
    </main>
  );
}
