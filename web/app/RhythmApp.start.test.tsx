import { configure, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { storageEnv, type StorageEnv } from '../accounts/testing/storageEnv';
import { FakeTrainingFiles } from '../host/testing/fakeTrainingFiles';
import type { StoredSummary } from '../host/trainingSummary';
import { restoreGameLoader, setGameLoader } from './gameRegistry';
import { homeFigures } from './homeFigures';
import RhythmApp from './RhythmApp';
import { savePrescription } from './prescriptionStore';
import type { Prescription } from './prescriptions';
import { PLAY_MODE_KEY, SMART_TEMPO_KEY } from './rootSettings';
import { participant, teacher } from './testing/appFixtures';
import FakeBeatGame from './testing/FakeBeatGame';
import { assessmentProtocolVersion } from '../records/assessmentRecords';
import { recoveryCacheKey } from '../records/recoveryCache';
import type { SessionRecord } from '../records/trainingTypes';
import { record, trialsAt } from '../records/testing/testRecords';
import { FIGURES_VERSION, storedFiguresOf } from './storedFigures';

vi.mock('../assessment/RhythmAssessment', () => import('./testing/FakeAssessment'));

vi.setConfig({ testTimeout: 30_000 });
configure({ asyncUtilTimeout: 10_000 });

// Home opens from the host's summaries while the history is still being read.
const people = [participant('p1', '甲', 't'), participant('p2', '乙', 't')];
const rounds = [
  record({ participantId: 'p1', bpm: 72, startLevel: 1, trials: [{ id: 'a', expectedAtMs: 0, tapAtMs: -8, timingErrorMs: -8, correct: true, reactionTimeMs: 8, answeredAt: '', inputSource: 'keyboard' }] }),
  record({ participantId: 'p2', bpm: 66, startLevel: 3, trials: [] }),
];

let env: StorageEnv;
let releaseHistory: () => void;
let historyReads = 0;
beforeEach(() => {
  window.scrollTo = vi.fn();
  setGameLoader('beatHit', async () => ({ default: FakeBeatGame }));
  const training = new FakeTrainingFiles({ t: { sessions: rounds, meta: { participants: people } } });
  const read = training.readAccount.bind(training);
  const history = new Promise<void>((ok) => (releaseHistory = ok));
  historyReads = 0;
  training.readAccount = async (accountId) => {
    historyReads += 1;
    await history;
    return read(accountId);
  };
  env = storageEnv({
    shell: true,
    training,
    files: { 'corvina-auth.json': JSON.stringify({ auth: { accounts: [teacher], currentAccountId: 't' } }) },
    cache: { 'cv-rhythm-agreement': '1', [PLAY_MODE_KEY]: 'free', [SMART_TEMPO_KEY]: 'off' },
  });
});
afterEach(() => {
  releaseHistory();
  env.dispose();
  restoreGameLoader('beatHit');
});

const homeReady = () => screen.findByRole('heading', { name: '让动作跟上节拍' });
const figure = (caption: string) => within(document.querySelector<HTMLElement>('.rp-stats')!).getByText(caption).previousElementSibling?.textContent;
const shown = () => ['累计训练', '节拍正确率', '中位误差', '节奏倾向'].map(figure);
const summaryOf = (figures: StoredSummary['figures']): StoredSummary => ({ current: true, figures, meta: { participants: people } });
/** The round played reaches browser storage a moment after it is saved; the next case must not see it land. */
async function roundCached(bpm: number) {
  const cached = () => (JSON.parse(env.storage.getItem(recoveryCacheKey('t')) ?? '{}') as { sessions?: SessionRecord[] }).sessions ?? [];
  await vi.waitFor(() => expect(cached().length).toBeGreaterThan(rounds.length));
  expect(cached()[0]).toMatchObject({ participantId: 'p1', bpm });
}
/** A host whose log's newest part, as far back as asked, holds `sessions`. */
const logWindow = (sessions: unknown[]) => {
  env.host!.handle('locate_training_since', async () => ({ current: true, fromByte: 0, logBytes: 100 }));
  env.host!.handle('read_training_sessions', async () => ({ sessions, nextBefore: null }));
};

describe('a start from the summaries', () => {
  it('shows home with the summaries’ figures without reading the sessions, and the same figures from them once a view reads them', async () => {
    env.host!.handle('read_training_summary', async () => summaryOf({ p1: homeFigures([rounds[0]]), p2: homeFigures([rounds[1]]) }));
    render(<RhythmApp />);
    await homeReady();
    const fromSummary = shown();
    expect(fromSummary).toEqual(['1', '100%', '8 ms', '略提前']);
    expect(historyReads).toBe(0);
    // Views but home read the sessions, and wait for them; once read, home counts them itself.
    await userEvent.click(screen.getByRole('button', { name: /训练记录/ }));
    expect(screen.getByText('正在读取训练记录…')).toBeInTheDocument();
    await vi.waitFor(() => expect(historyReads).toBe(1));
    releaseHistory();
    expect(await screen.findByRole('heading', { name: /训练记录/ })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /返回/ }));
    await homeReady();
    expect(shown()).toEqual(fromSummary);
  });

  it('the participants page counts rounds from the summaries, and a participant picked there gets home from them too', async () => {
    env.host!.handle('read_training_summary', async () => summaryOf({ p1: homeFigures([rounds[0]]), p2: homeFigures([rounds[1]]) }));
    render(<RhythmApp />);
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: '训练对象' }));
    const list = await screen.findByRole('button', { name: /乙/ });
    expect(list).toHaveTextContent('1次训练');
    expect(screen.getByRole('button', { name: /甲/ })).toHaveTextContent('1次训练');
    await userEvent.click(list);
    await homeReady();
    expect(shown()).toEqual(['1', '—', '—', '—']);
    expect(historyReads).toBe(0);
  });

  it('a game chosen before the sessions are read opens from the newest part of the log, and its round is saved once they are', async () => {
    env.host!.handle('read_training_summary', async () => summaryOf({ p1: homeFigures([rounds[0]]) }));
    logWindow([rounds[0]]);
    render(<RhythmApp />);
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /节拍命中/ }));
    expect(await screen.findByRole('slider', { name: '节拍速度' })).toHaveValue('72');
    expect(screen.getByRole('button', { name: '初级' })).toHaveAttribute('aria-pressed', 'true');
    // The sessions are read behind the settings; the result, which compares with them, waits for them.
    await vi.waitFor(() => expect(historyReads).toBe(1));
    await userEvent.click(screen.getByRole('button', { name: '开始训练' }));
    await userEvent.click(await screen.findByRole('button', { name: 'finish round' }));
    expect(screen.queryByRole('heading', { name: '甲 · 节拍命中' })).toBeNull();
    releaseHistory();
    await screen.findByRole('heading', { name: '甲 · 节拍命中' });
    expect(screen.getByText(/这个游戏第 2 次/)).toBeInTheDocument();
    await roundCached(72);
  });

  it('a game whose earlier rounds’ figures lie beside the log is played, saved and compared with them, the sessions unread', async () => {
    env.host!.handle('read_training_summary', async () => summaryOf({ p1: homeFigures([rounds[0]]) }));
    // The fake files answer the log's pages, the meta file with them; its "bytes" are lines.
    env.host!.handle('locate_training_since', async () => ({ current: true, fromByte: 0, logBytes: rounds.length }));
    await env.training!.writeDigests('t', FIGURES_VERSION, rounds.length, rounds.map(storedFiguresOf));
    render(<RhythmApp />);
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /节拍命中/ }));
    expect(await screen.findByRole('slider', { name: '节拍速度' })).toHaveValue('72');
    await userEvent.click(screen.getByRole('button', { name: '开始训练' }));
    await userEvent.click(await screen.findByRole('button', { name: 'finish round' }));
    await screen.findByRole('heading', { name: '甲 · 节拍命中' });
    expect(screen.getByText(/这个游戏第 2 次/)).toBeInTheDocument();
    // Played again, the round just saved is among those compared with.
    await userEvent.click(screen.getByRole('button', { name: '再来一次' }));
    await userEvent.click(await screen.findByRole('button', { name: 'finish round' }));
    await screen.findByText(/这个游戏第 3 次/);
    expect(historyReads).toBe(0);
    expect(env.training!.sessionsOf('t').map((s) => s.participantId)).toEqual(['p1', 'p1', ...rounds.map((r) => r.participantId)]);
    expect(await env.training!.readDigests('t', FIGURES_VERSION)).toHaveLength(rounds.length + 2);
  });

  it('the records view lists the rounds from the figures beside the log and opens one with its record alone read, the sessions unread', async () => {
    env.host!.handle('read_training_summary', async () => summaryOf({ p1: homeFigures([rounds[0]]) }));
    env.host!.handle('locate_training_since', async () => ({ current: true, fromByte: 0, logBytes: rounds.length }));
    await env.training!.writeDigests('t', FIGURES_VERSION, rounds.length, rounds.map(storedFiguresOf));
    render(<RhythmApp />);
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /训练记录/ }));
    await screen.findByRole('heading', { name: '训练记录' });
    expect(screen.getByText('累计训练').previousSibling).toHaveTextContent('1');
    await userEvent.click(screen.getByRole('tab', { name: '最近训练' }));
    await userEvent.click(within(screen.getByRole('tabpanel')).getByRole('button'));
    await screen.findByText(/这个游戏第 1 次/);
    await userEvent.click(screen.getByRole('button', { name: '返回训练记录' }));
    await screen.findByRole('heading', { name: '训练记录' });
    expect(historyReads).toBe(0);
  });

  it('the assessment is played, saved and reported with the sessions unread, and home counts it from the summary', async () => {
    let summaries = 0;
    env.host!.handle('read_training_summary', async () => {
      summaries += 1;
      return summaryOf({ p1: homeFigures([rounds[0]]) });
    });
    render(<RhythmApp />);
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: '开始节拍评估' }));
    await userEvent.click(await screen.findByRole('button', { name: 'complete assessment' }));
    expect(await screen.findByText('节拍评估报告')).toBeInTheDocument();
    expect(env.training!.sessionsOf('t')[0]).toMatchObject({ participantId: 'p1', protocolVersion: assessmentProtocolVersion });
    const afterSave = summaries;
    expect(afterSave).toBeGreaterThan(1);
    await userEvent.click(screen.getByRole('button', { name: '返回首页' }));
    await homeReady();
    expect(historyReads).toBe(0);
    expect(env.training!.callsOf('read_training_account')).toBe(0);
  });

  it('a game chosen before the sessions are read waits for them when the log cannot give its start', async () => {
    env.host!.handle('read_training_summary', async () => summaryOf({ p1: homeFigures([rounds[0]]) }));
    render(<RhythmApp />);
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /节拍命中/ }));
    expect(screen.getByText('正在读取训练记录…')).toBeInTheDocument();
    releaseHistory();
    expect(await screen.findByRole('slider', { name: '节拍速度' })).toHaveValue('72');
    expect(screen.getByRole('button', { name: '初级' })).toHaveAttribute('aria-pressed', 'true');
  });

  it.each<[string, () => Promise<StoredSummary>]>([
    ['not current', async () => ({ current: false })],
    ['unanswered', async () => Promise.reject(new Error('unknown command'))],
    ['inexact for a participant', async () => summaryOf({ p1: null })],
  ])('waits for the sessions when the summaries are %s', async (_case, answer) => {
    env.host!.handle('read_training_summary', answer);
    render(<RhythmApp />);
    await vi.waitFor(() => expect(historyReads).toBe(1));
    expect(screen.queryByRole('heading', { name: '让动作跟上节拍' })).toBeNull();
    releaseHistory();
    await homeReady();
    expect(shown()).toEqual(['1', '100%', '8 ms', '略提前']);
  });

  describe('the leaderboard opened from home', () => {
    // A level round this week, which only the newest part of the log holds.
    const thisWeek = record({ participantId: 'p1', task: 'rhythmDrum', rhythmLevel: 3, startedAt: new Date().toISOString(), trials: trialsAt(90, 10) });
    const openBoard = async () => {
      render(<RhythmApp />);
      await homeReady();
      await userEvent.click(screen.getByRole('button', { name: /排行榜/ }));
    };
    beforeEach(() => {
      env.host!.handle('read_training_summary', async () => summaryOf({ p1: homeFigures([rounds[0]]), p2: homeFigures([rounds[1]]) }));
      env.host!.handle('read_training_sessions', async () => ({ sessions: [thisWeek], nextBefore: null }));
    });

    it('reads the newest part of the logs, never the sessions', async () => {
      env.host!.handle('locate_training_since', async () => ({ current: true, fromByte: 0, logBytes: 100 }));
      await openBoard();
      expect(await screen.findByRole('heading', { name: '排行榜' })).toBeInTheDocument();
      expect(screen.getByRole('combobox', { name: '游戏' })).toHaveValue('rhythmDrum');
      expect(screen.getByText('第 3 关')).toBeInTheDocument();
      await userEvent.click(screen.getByRole('tab', { name: '全国榜' }));
      expect(within(screen.getByRole('region', { name: '前三名' })).getByText('90%')).toBeInTheDocument();
      expect(historyReads).toBe(0);
    });

    it.each<[string, () => Promise<unknown>, string]>([
      ['a summary being rebuilt leaves it to the sessions', async () => ({ current: false }), '正在读取训练记录…'],
      ['a failed read says so', async () => Promise.reject(new Error('无法读取训练汇总')), '排行榜读取失败，请稍后再试'],
    ])('%s', async (_case, answer, text) => {
      env.host!.handle('locate_training_since', answer);
      vi.spyOn(console, 'error').mockImplementation(() => {});
      await openBoard();
      expect(await screen.findByText(text)).toBeInTheDocument();
    });
  });
});

describe('the prescription box on home', () => {
  // Wednesday 16 December 2026, noon local time; the prescription was made at eight.
  const now = new Date(2026, 11, 16, 12);
  const today = (hour: number) => new Date(2026, 11, 16, hour).toISOString();
  const prescription: Prescription = {
    participantId: 'p1',
    type: 'rush',
    createdAt: today(8),
    items: ['rhythm', 'rhythmDrum', 'rhythmFruit'].map((task) => ({ task, bpm: 78, level: 3, seconds: 60, why: '稳住每一拍' })),
  };
  const box = () => screen.findByRole('region', { name: '今日处方' });
  const marks = async () => within(await box()).getAllByRole('button').map((b) => b.querySelector('.rp-rx-mark')?.textContent);

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(now);
    env.host!.handle('read_training_summary', async () => summaryOf({ p1: homeFigures([rounds[0]]), p2: homeFigures([rounds[1]]) }));
    savePrescription(prescription);
  });
  afterEach(() => vi.useRealTimers());

  it('shows what was done since the prescription from the newest part of the log, without reading the sessions', async () => {
    logWindow([
      record({ participantId: 'p1', task: 'rhythmDrum', startedAt: today(9), trials: trialsAt(80, 10) }),
      record({ participantId: 'p1', task: 'rhythm', startedAt: today(7), trials: trialsAt(80, 10) }),
      record({ participantId: 'p1', task: 'rhythm', protocolVersion: assessmentProtocolVersion, startedAt: today(10) }),
    ]);
    render(<RhythmApp />);
    await homeReady();
    expect(await box()).toHaveTextContent('1/3');
    expect(await marks()).toEqual(['1', '✓', '3', undefined]);
    expect(env.host!.argsOf('read_training_sessions')).toEqual([expect.objectContaining({ participantId: 'p1' })]);
    expect(historyReads).toBe(0);
  });

  it('a prescribed item opens with its own settings before the sessions are read, and the round played shows as done', async () => {
    logWindow([rounds[0]]);
    render(<RhythmApp />);
    await homeReady();
    expect(await box()).toHaveTextContent('0/3');
    await userEvent.click(within(await box()).getByRole('button', { name: /节拍命中/ }));
    expect(await screen.findByRole('slider', { name: '节拍速度' })).toHaveValue('78');
    expect(screen.getByRole('button', { name: '高级' })).toHaveAttribute('aria-pressed', 'true');
    await vi.waitFor(() => expect(historyReads).toBe(1));
    releaseHistory();
    await userEvent.click(screen.getByRole('button', { name: '开始训练' }));
    await userEvent.click(await screen.findByRole('button', { name: 'finish round' }));
    await screen.findByRole('heading', { name: '甲 · 节拍命中' });
    await userEvent.click(screen.getByRole('button', { name: /Tempovia/ }));
    await homeReady();
    expect(await box()).toHaveTextContent('1/3');
    expect(await marks()).toEqual(['✓', '2', '3', undefined]);
    await roundCached(78);
  });

  it.each<[string, () => void]>([
    ['a summary being rebuilt', () => env.host!.handle('locate_training_since', async () => ({ current: false }))],
    ['a host that cannot locate the rounds', () => {}],
    [
      'a failed read',
      () => {
        logWindow([]);
        env.host!.handle('read_training_sessions', async () => Promise.reject(new Error('读取失败')));
      },
    ],
  ])('reads the sessions for the box after %s', async (_case, host) => {
    host();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<RhythmApp />);
    await homeReady();
    await vi.waitFor(() => expect(historyReads).toBe(1));
    expect(screen.queryByRole('region', { name: '今日处方' })).toBeNull();
    releaseHistory();
    expect(await box()).toHaveTextContent('0/3');
  });
});
