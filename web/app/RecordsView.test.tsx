import { fireEvent, render, screen, within } from '@testing-library/react';
import type { SessionRecord } from '../records/trainingTypes';
import RecordsView, { type StageChartProps } from './RecordsView';
import { buildAssessmentRecord } from '../assessment/assessmentRecord';
import { assessmentData, tapsOnEveryTarget } from '../assessment/testData';
import { historyFiguresOf, type HistoryFigures } from './historyFigures';
import { recordsFigures } from './records';
import { record, trial, trialsAt } from '../records/testing/testRecords';

const local = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m - 1, d, h, min);
const iso = (y: number, m: number, d: number, h = 12, min = 0) => local(y, m, d, h, min).toISOString();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(local(2026, 4, 8, 20));
});
afterEach(() => vi.useRealTimers());

const assessment = (fields: Partial<SessionRecord> = {}) =>
  record({ task: 'rhythm', protocolVersion: 'rhythm-assessment-v1', mode: 'assessment', bpm: 54, ...fields });

/** A chart stand-in that shows its empty text until two points arrive, as the real chart does. */
const PlainChart = ({ points, emptyText }: StageChartProps) => (points.length < 2 ? <p>{emptyText}</p> : <p>{points.length} points</p>);

/** The view over the records' figures; a round opened is named by its id. */
function show(sessions: SessionRecord[], extra: Partial<Parameters<typeof RecordsView>[0]> = {}) {
  const openRound = vi.fn<(round: HistoryFigures) => void>();
  const openLeaderboard = vi.fn();
  render(
    <RecordsView
      participantName="王小明"
      figures={recordsFigures(historyFiguresOf(sessions))}
      topBar={<div>top</div>}
      openSession={openRound}
      openLeaderboard={openLeaderboard}
      StageChart={PlainChart}
      {...extra}
    />,
  );
  const opened = () => openRound.mock.calls.map(([round]) => round.id);
  return { opened, openLeaderboard };
}

describe('RecordsView', () => {
  it('shows the totals and one row per game that opens its newest round', () => {
    const older = record({ task: 'rhythmDrum', startedAt: iso(2026, 4, 6), trials: trialsAt(60, 10) });
    const newer = record({ task: 'rhythmDrum', startedAt: iso(2026, 4, 7), trials: trialsAt(80, 10) });
    const drive = record({ task: 'rhythmDrive', bpm: undefined, startedAt: iso(2026, 4, 8, 9), coins: 12 });
    const { opened } = show([drive, newer, older]);
    expect(screen.getByText('王小明 · 从 4/6 开始')).toBeInTheDocument();
    expect(screen.getByText('累计训练').previousSibling).toHaveTextContent('3');
    expect(screen.getByText('连续练习').previousSibling).toHaveTextContent('3天');
    const rows = screen.getAllByRole('button', { name: /次 · 最佳/ });
    expect(rows.map((r) => r.textContent)).toEqual(['节奏驾车1 次 · 最佳 12枚12枚', '节奏鼓阵2 次 · 最佳 80%80%']);
    fireEvent.click(rows[1]);
    expect(opened()).toEqual([newer.id]);
  });

  it('compares the first and last stage and switches to the median error', () => {
    show([
      record({ startedAt: iso(2026, 4, 1, 9), trials: [trial(40), trial(20, false)] }),
      record({ startedAt: iso(2026, 4, 1, 10), trials: [trial(10), trial(30)] }),
    ]);
    expect(screen.getByText(/按次/)).toBeInTheDocument();
    expect(screen.getByText('提升 50%')).toHaveClass('good');
    fireEvent.click(screen.getByRole('button', { name: '中位误差' }));
    expect(screen.getByText('第 1 次 30 毫秒')).toBeInTheDocument();
    expect(screen.getByText('更准 10 毫秒')).toHaveClass('good');
  });

  it('hands the stage points to the chart and shows no comparison for one point', () => {
    const seen: StageChartProps[] = [];
    const Chart = (props: StageChartProps) => {
      seen.push(props);
      return <div>chart</div>;
    };
    show([record({ startedAt: iso(2026, 4, 1), trials: trialsAt(70, 10) })], { StageChart: Chart });
    expect(screen.queryByText('→')).not.toBeInTheDocument();
    expect(seen.at(-1)).toMatchObject({ points: [{ value: 70 }], unit: '%', higherBetter: true, emptyText: '完成两次节拍类训练后，这里显示阶段变化' });
    expect(seen.at(-1)?.labelOf?.(0, true)).toBe('第 1 次');
  });

  it('lists recent rounds with time, tempo or seconds, grade and value', () => {
    show([
      record({ task: 'rhythmFruit', bpm: 66, startedAt: iso(2026, 4, 8, 9, 5), trials: [trial(5), trial(-5), trial(8)] }),
      record({ task: 'rhythmDual', bpm: undefined, durationSeconds: 44.6, startedAt: iso(2026, 4, 7) }),
    ]);
    fireEvent.click(screen.getByRole('tab', { name: '最近训练' }));
    const panel = screen.getByRole('tabpanel');
    expect(within(panel).getByText('4/8 9:05 · 66 BPM')).toBeInTheDocument();
    expect(within(panel).getByText('4/7 12:00 · 45 秒')).toBeInTheDocument();
    expect(within(panel).getAllByTitle(/^综合 /).map((chip) => [chip.textContent, chip.title])).toEqual([['S', '综合 100 分 · 卓越'], ['D', '综合 0 分 · 待提升']]);
  });

  it.each(['rhythmRowing', 'constructor'])('lists a round of a task this program does not know (%s), and opens it', (task) => {
    const unknown = record({ task, bpm: 60, startedAt: iso(2026, 4, 8, 9, 5), trials: trialsAt(80, 10) });
    const { opened } = show([unknown]);
    fireEvent.click(screen.getByRole('tab', { name: '最近训练' }));
    const panel = screen.getByRole('tabpanel');
    expect(within(panel).getByText('4/8 9:05 · 60 BPM')).toBeInTheDocument();
    fireEvent.click(within(panel).getByText('节奏训练'));
    expect(opened()).toEqual([unknown.id]);
  });

  it('lists only valid assessments under their tab, the others with the recent rounds', () => {
    const data = assessmentData({ taps: tapsOnEveryTarget(() => 0).map((tap) => ({ ...tap, connectionInterrupted: true })) });
    const valid = buildAssessmentRecord('p1', data, iso(2026, 4, 2, 10)) as unknown as SessionRecord;
    const broken = assessment({ startedAt: iso(2026, 4, 3, 10) });
    const { opened, openLeaderboard } = show([valid, broken]);
    expect(screen.getByText('累计训练').previousSibling).toHaveTextContent('0');
    expect(screen.getByText('勋章 1')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('tab', { name: '评估 1' }));
    const row = within(screen.getByRole('tabpanel')).getByRole('button');
    expect(row).toHaveTextContent('节拍评估4/2 10:00 · 时序需复核—');
    fireEvent.click(row);
    expect(opened()).toEqual([valid.id]);
    fireEvent.click(screen.getByRole('tab', { name: '最近训练' }));
    expect(within(screen.getByRole('tabpanel')).getAllByRole('button')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: '排行榜 ›' }));
    expect(openLeaderboard).toHaveBeenCalled();
  });

  it('says when there is nothing yet', () => {
    show([]);
    expect(screen.getByText('还没有训练记录')).toBeInTheDocument();
    expect(screen.getByText('完成两次节拍类训练后，这里显示阶段变化')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('tab', { name: '评估' }));
    expect(screen.getByText('还没有做过节拍评估')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('tab', { name: '勋章 0' }));
    expect(screen.getAllByRole('listitem')).toHaveLength(11);
  });
});
