import { act, fireEvent, render, screen } from '@testing-library/react';
import type { SessionRecord } from '../../records/trainingTypes';
import { orgProfileKey } from '../../accounts/orgProfile';
import { missed, record, trial } from '../../records/testing/testRecords';
import { renderCardImage } from './renderCardImage';
import { saveImageFile } from './saveImageFile';
import { SessionResultView, type SessionResultViewProps } from './SessionResultView';
import { figuresOfRecords } from '../roundFigures';

vi.mock('./renderCardImage', () => ({ renderCardImage: vi.fn() }));
vi.mock('./saveImageFile', () => ({ saveImageFile: vi.fn() }));

const at = (day: number) => `2026-03-${String(day).padStart(2, '0')}T08:00:00.000Z`;
const beats = (...errors: number[]) => errors.map((e) => trial(e, Math.abs(e) <= 110));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date('2026-03-12T12:00:00Z'));
});
afterEach(() => {
  vi.useRealTimers();
  localStorage.clear();
  vi.mocked(renderCardImage).mockReset();
  vi.mocked(saveImageFile).mockReset();
});

function show(session: SessionRecord, history: SessionRecord[], extra: Partial<SessionResultViewProps> = {}) {
  const props: SessionResultViewProps = {
    participantName: '小明', gameName: '节拍命中', params: '60 BPM · 60 秒', session, history: figuresOfRecords(history), saveFailed: false,
    onHome: vi.fn(), ...extra,
  };
  return render(<SessionResultView {...props} />);
}

const card = (session: SessionRecord) => document.getElementById(`rs-card-${session.id}`) as HTMLElement;

describe('a beat round against its history', () => {
  const first = record({ startedAt: at(10), trials: beats(40) });
  const second = record({ startedAt: at(11), trials: beats(30) });
  const current = record({ startedAt: at(12), trials: [...beats(-70, -10, 0, 20, 60), missed()] });

  it('shows the figures derived from the round and the history', () => {
    const { container } = show(current, [first, second, current], { statusLine: '第 3 关 · 过关', brainTag: '小脑 · 节奏' });
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('小明 · 节拍命中');
    expect(container.querySelector('.rs-mark')).toHaveTextContent('✓');
    expect(screen.getByText('这个游戏第 3 次 · 连续练 3 天')).toBeInTheDocument();
    expect(screen.getByRole('img', { name: '2 颗星' })).toBeInTheDocument();
    expect(container.querySelector('.rs-hero-value')).toHaveTextContent('83%');
    expect(container.querySelector('.rs-best')).toBeNull();
    expect(container.querySelector('.rs-compare')).toHaveTextContent('中位误差 20 毫秒 · 比上次更准 10 毫秒');
    expect(container.querySelector('.rs-compare strong')).toHaveClass('good');
    const tiles = [...container.querySelectorAll('.rs-hero .rs-tile')].map((t) => t.textContent);
    expect(tiles.slice(1)).toEqual(['3完美', '5最长连击']);
    expect(container.querySelector('.rs-dist')).toHaveTextContent('每一拍落在哪 ±50 毫秒内算准平均 正好 · 漏拍 1');
    expect(container.querySelector('.rs-dist-legend')).toHaveTextContent('偏早 20%准 60%偏晚 20%');
    const summary = [...container.querySelectorAll('.rs-summary .rs-tile')].map((t) => t.textContent);
    expect(summary).toEqual(['↓ 50%比第一次更准', '30 毫秒近 5 次平均', '20 毫秒个人最佳']);
    expect(container.querySelector('.rs-summary .rs-tile')).toHaveClass('good');
    expect(screen.getByText('第 3 关 · 过关')).toBeInTheDocument();

    const c = card(current);
    expect(c).toHaveAttribute('aria-hidden', 'true');
    expect(c.querySelector('.rs-stars.card')).toBeInTheDocument();
    expect(c.querySelector('.rs-card-game')).toHaveTextContent('节拍命中 · 第 3 关 · 过关');
    expect(c.querySelector('.rs-card-trend-line')).toHaveTextContent('最近 3 次 · 中位误差 · 比第一次更准 ↓ 50%');
    expect(c.querySelector('.rs-card-tag')).toHaveTextContent('小脑 · 节奏');
    expect(c.querySelector('.rs-card-date')).toHaveTextContent('2026/3/12');
  });

  it('orders the actions and makes "again" primary only without an extra action', () => {
    const names = () => [...document.querySelectorAll('.rs-actions button')].map((b) => [b.textContent, b.className]);
    const { unmount } = show(current, [current], { onAgain: vi.fn(), onAdjust: vi.fn() });
    expect(names()).toEqual([['再来一次', 'primary'], ['调整参数', ''], ['分享卡', ''], ['返回首页', '']]);
    unmount();
    const next = vi.fn();
    show(current, [current], { onAgain: vi.fn(), extraAction: { label: '下一关 · 第 5 关', onClick: next } });
    expect(names()).toEqual([['下一关 · 第 5 关', 'primary'], ['再来一次', ''], ['分享卡', ''], ['返回首页', '']]);
    fireEvent.click(screen.getByRole('button', { name: '下一关 · 第 5 关' }));
    expect(next).toHaveBeenCalled();
  });

  it('offers the way back to the records list for a round opened from it', () => {
    const names = () => [...document.querySelectorAll('.rs-actions button')].map((b) => b.textContent);
    const records = vi.fn();
    show(current, [current], { onRecords: records });
    expect(names()).toEqual(['分享卡', '返回训练记录', '返回首页']);
    fireEvent.click(screen.getByRole('button', { name: '返回训练记录' }));
    expect(records).toHaveBeenCalledTimes(1);
  });
});

it('marks a round whose save failed and still shows it in full', () => {
  const r = record({ trials: beats(10, 20) });
  const { container } = show(r, [r], { saveFailed: true });
  expect(container.querySelector('.rs-mark')).toHaveTextContent('!');
  expect(screen.getByText('60 BPM · 60 秒 · 保存失败')).toBeInTheDocument();
  expect(screen.getByRole('alert')).toHaveTextContent('本次记录还没有写入主数据文件，请不要退出 App，并重新完成一次训练。');
  expect(container.querySelector('.rs-hero-value')).toHaveTextContent('100%');
});

it('shows no stars for a round that earns none, on the page or on the card', () => {
  const r = record({ task: 'rhythmDrive', trials: [], coins: 5, collisions: 1 });
  show(r, [r], { gameName: '节奏赛车' });
  expect(document.querySelector('.rs-stars')).toBeNull();
});

describe('trend windows', () => {
  const series = (count: number) => Array.from({ length: count }, (_, i) => record({ startedAt: at(i + 1), trials: beats(20 + i) }));
  const chartPoints = () => document.querySelectorAll('.rs-trend-chart circle').length;

  it('has no window buttons with 10 points and draws them all', () => {
    const rounds = series(10);
    show(rounds[9], rounds);
    expect(screen.queryByRole('button', { name: '近 10 次' })).toBeNull();
    expect(chartPoints()).toBe(10);
  });

  it('offers 10, 30 and all with 11 points; the card keeps the last 10', () => {
    const rounds = series(11);
    const current = rounds[10];
    show(current, rounds);
    expect(screen.getByRole('button', { name: '近 10 次' })).toHaveAttribute('aria-pressed', 'true');
    expect(chartPoints()).toBe(10);
    fireEvent.click(screen.getByRole('button', { name: '全部' }));
    expect(screen.getByRole('button', { name: '全部' })).toHaveAttribute('aria-pressed', 'true');
    expect(chartPoints()).toBe(11);
    const polyline = card(current).querySelector('polyline')?.getAttribute('points') ?? '';
    expect(polyline.split(' ')).toHaveLength(10);
    expect(card(current).querySelector('.rs-card-trend-line')).toHaveTextContent('最近 10 次');
  });
});

describe('organisation on the card', () => {
  it('shows "Tempovia" for a blank name and leaves out missing pictures', () => {
    localStorage.setItem(orgProfileKey, JSON.stringify({ name: '  ' }));
    const r = record({ trials: beats(10) });
    show(r, [r]);
    expect(card(r).querySelector('.rs-card-org-name')).toHaveTextContent('Tempovia');
    expect(card(r).querySelector('.rs-card-footer-name')).toHaveTextContent('Tempovia');
    expect(card(r).querySelector('.rs-card-logo')).toBeNull();
    expect(card(r).querySelector('.rs-card-qr')).toBeNull();
  });

  it('shows the logo, name and QR image of the profile', () => {
    localStorage.setItem(orgProfileKey, JSON.stringify({ name: '星河机构', logo: 'data:image/png;base64,AA==', qr: 'data:image/png;base64,AQ==' }));
    const r = record({ trials: beats(10) });
    show(r, [r]);
    expect(card(r).querySelector('.rs-card-org-name')).toHaveTextContent('星河机构');
    expect(card(r).querySelector('.rs-card-logo')).toHaveAttribute('src', 'data:image/png;base64,AA==');
    expect(card(r).querySelector('.rs-card-qr')).toHaveAttribute('src', 'data:image/png;base64,AQ==');
  });
});

describe('the share action', () => {
  const png = new Uint8Array([137, 80, 78, 71]);
  const settle = () => act(async () => { for (let i = 0; i < 6; i += 1) await Promise.resolve(); });
  const press = () => fireEvent.click(screen.getByRole('button', { name: '分享卡' }));

  it.each([
    { name: 'saved', render: () => Promise.resolve(png), save: () => Promise.resolve('x.png'), status: '已保存，可以发给家长', saves: true },
    { name: 'cancelled', render: () => Promise.resolve(png), save: () => Promise.resolve(null), status: '', saves: true },
    { name: 'render failed', render: () => Promise.reject(new Error('canvas')), save: () => Promise.resolve('x'), status: '生成失败，请再试一次', saves: false },
    { name: 'write failed', render: () => Promise.resolve(png), save: () => Promise.reject(new Error('disk')), status: '生成失败，请再试一次', saves: true },
  ])('$name', async ({ render: draw, save, status, saves }) => {
    vi.mocked(renderCardImage).mockImplementation(draw);
    vi.mocked(saveImageFile).mockImplementation(save);
    const r = record({ startedAt: new Date(2026, 2, 5, 10).toISOString(), trials: beats(10) });
    const { container } = show(r, [r], { participantName: '小/明' });
    press();
    expect(container.querySelector('.rs-share-status')).toHaveTextContent('正在生成…');
    await settle();
    expect(container.querySelector('.rs-share-status')?.textContent ?? '').toBe(status);
    expect(vi.mocked(renderCardImage).mock.calls[0][0]).toBe(card(r));
    if (saves) expect(saveImageFile).toHaveBeenCalledWith(png, '小_明-节拍命中-3月5日.png', '分享图片', 'png');
    else expect(saveImageFile).not.toHaveBeenCalled();
  });

  it('ignores a press while a card is being made', async () => {
    let finish: (bytes: Uint8Array) => void = () => undefined;
    vi.mocked(renderCardImage).mockImplementation(() => new Promise((resolve) => { finish = resolve; }));
    vi.mocked(saveImageFile).mockResolvedValue('x.png');
    const r = record({ trials: beats(10) });
    show(r, [r]);
    press();
    press();
    expect(renderCardImage).toHaveBeenCalledTimes(1);
    finish(png);
    await settle();
    expect(screen.getByText('已保存，可以发给家长')).toBeInTheDocument();
    press();
    expect(renderCardImage).toHaveBeenCalledTimes(2);
  });
});
