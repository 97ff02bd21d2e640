import { fireEvent, render, screen, within } from '@testing-library/react';
import type { Participant, SessionRecord } from '../records/trainingTypes';
import LeaderboardView from './LeaderboardView';
import { record, trialsAt } from '../records/testing/testRecords';

const local = (y: number, m: number, d: number, h = 12) => new Date(y, m - 1, d, h);
const today = local(2026, 4, 1, 12); // a Wednesday

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(today);
});
afterEach(() => vi.useRealTimers());

function participant(id: string, name: string, birthDate?: string, archived = false): Participant {
  return { id, accountId: 'a', name, birthDate, gender: 'unspecified', notes: '', archived, createdAt: '', updatedAt: '' };
}

const levelRound = (participantId: string, accuracy: number, fields: Partial<SessionRecord> = {}) =>
  record({ participantId, task: 'rhythmDrum', rhythmLevel: 4, startedAt: local(2026, 3, 31).toISOString(), trials: trialsAt(accuracy), ...fields });

function show(participants: Participant[], sessions: SessionRecord[], selectedId = 'me') {
  return render(<LeaderboardView participants={participants} sessions={sessions} selectedId={selectedId} topBar={<div>top</div>} />);
}

describe('LeaderboardView', () => {
  it('opens on the age board with the game, level and band of the newest level round', () => {
    const people = [participant('me', '王小明', '2017-06-01'), participant('x', '李雷', '2018-01-01'), participant('old', '赵', '2017-01-01', true)];
    show(people, [levelRound('me', 80), levelRound('x', 90), levelRound('old', 100)]);
    expect(screen.getByText('本周 · 3月30日–4月5日 · 周日 24 点结算')).toBeInTheDocument();
    expect(screen.getByLabelText<HTMLSelectElement>('游戏').value).toBe('rhythmDrum');
    expect(screen.getByText('第 4 关')).toBeInTheDocument();
    expect(screen.getByRole('tab', { name: '同龄榜 · 7–9 岁' })).toHaveAttribute('aria-selected', 'true');
    expect(screen.getByText('节奏鼓阵 · 第 4 关 · 本周最好成绩')).toBeInTheDocument();
    expect(screen.queryByText('赵')).not.toBeInTheDocument();
    const footer = screen.getByRole('contentinfo');
    expect(within(footer).getByText('王小明（我）')).toBeInTheDocument();
    expect(within(footer).getByText('再高 10% · 超过第 1 名')).toBeInTheDocument();
  });

  it('moves the level and tells an empty board how to get on it', () => {
    show([participant('me', '王小明', '2017-06-01')], [levelRound('me', 80)]);
    fireEvent.click(screen.getByRole('button', { name: '下一关' }));
    expect(screen.getByText('这个榜还没有人上榜')).toBeInTheDocument();
    expect(screen.getByText('本周去「节奏鼓阵」打一局第 5 关，就能上榜')).toBeInTheDocument();
    expect(within(screen.getByRole('contentinfo')).getByText('本周还没上榜')).toBeInTheDocument();
  });

  it('stops the level stepper at 1', () => {
    show([participant('me', '王小明')], []);
    expect(screen.getByText('第 1 关')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '上一关' })).toBeDisabled();
  });

  it('says a participant without a birth date is not in the age band', () => {
    show([participant('me', '王小明')], [levelRound('me', 80)]);
    expect(within(screen.getByRole('contentinfo')).getByText('不在这个年龄段')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('tab', { name: '全国榜' }));
    expect(within(screen.getByRole('contentinfo')).getByText('第一名，守住它')).toBeInTheDocument();
  });

  it('shows the streak board with days', () => {
    const sessions = [record({ participantId: 'me', startedAt: local(2026, 3, 31).toISOString() }), record({ participantId: 'me', startedAt: local(2026, 3, 30).toISOString() })];
    show([participant('me', '王小明'), participant('x', '李雷')], [...sessions, record({ participantId: 'x', startedAt: today.toISOString() })]);
    fireEvent.click(screen.getByRole('tab', { name: '打卡榜' }));
    expect(screen.getByText('每天练一次，断一天从头算')).toBeInTheDocument();
    expect(within(screen.getByRole('contentinfo')).getByText('2 天')).toBeInTheDocument();
    expect(screen.queryByLabelText('游戏')).not.toBeInTheDocument();
  });

  it('lists ranks 4 to 50 under the podium; rank 60 appears only in the footer', () => {
    const people = Array.from({ length: 60 }, (_, i) => participant(i === 59 ? 'me' : `p${i}`, `学员${i + 1}`));
    const sessions = people.map((p, i) => levelRound(p.id, 100 - i));
    show(people, sessions);
    fireEvent.click(screen.getByRole('tab', { name: '全国榜' }));
    const podium = screen.getByRole('region', { name: '前三名' });
    expect(Array.from(podium.querySelectorAll('.lb-name')).map((n) => n.textContent)).toEqual(['学员2', '学员1', '学员3']);
    const rows = screen.getAllByRole('listitem');
    expect(rows).toHaveLength(47);
    expect(rows[0]).toHaveTextContent('4');
    expect(rows.at(-1)).toHaveTextContent('学员50');
    const footer = screen.getByRole('contentinfo');
    expect(footer).toHaveTextContent('60');
    expect(within(footer).getByText('再高 40% · 进前 20')).toBeInTheDocument();
  });
});
