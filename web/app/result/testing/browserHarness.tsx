// A test-only page for browser checks: the result view of a fixed beat round
// with a short history, under a named organisation. The product bundle never
// imports it.
import { createRoot } from 'react-dom/client';
import '../../../assets/styles/base.css';
import type { RhythmTrial, SessionRecord } from '../../../records/trainingTypes';
import { orgProfileKey } from '../../../accounts/orgProfile';
import { SessionResultView } from '../SessionResultView';
import { figuresOfRecords } from '../../roundFigures';

const trials = (errors: number[]): RhythmTrial[] =>
  errors.map((e, i) => ({
    id: `t${i}`, expectedAtMs: 1000 * i, tapAtMs: 1000 * i + e, timingErrorMs: e, correct: Math.abs(e) <= 110,
    reactionTimeMs: Math.abs(e), answeredAt: '', inputSource: 'keyboard',
  }));

const round = (day: number, errors: number[]): SessionRecord => ({
  id: `round-${day}`, participantId: 'p1', task: 'rhythm', protocolVersion: 'rhythm-v2', bpm: 60,
  configuredDurationSeconds: 60, startedAt: `2026-03-0${day}T08:00:00.000Z`, endedAt: `2026-03-0${day}T08:01:00.000Z`,
  durationSeconds: 60, trials: trials(errors), mode: 'practice', startLevel: 2,
});

const history = [round(1, [80, -60, 40, 90]), round(2, [50, -40, 30, 20]), round(3, [-20, 10, 30, -15, 5, 120])];
localStorage.setItem(orgProfileKey, JSON.stringify({ name: '星河节奏中心' }));

createRoot(document.getElementById('root') as HTMLElement).render(
  <SessionResultView
    participantName="小明同学"
    gameName="节拍命中"
    params="60 BPM · 60 秒 · 中级"
    session={history[2]}
    history={figuresOfRecords(history)}
    saveFailed={false}
    statusLine="第 3 关 · 过关"
    brainTag="小脑 · 节奏与时间"
    onAgain={() => undefined}
    onHome={() => undefined}
  />,
);
