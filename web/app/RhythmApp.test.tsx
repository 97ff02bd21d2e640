import { act, configure, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { buildAssessmentRecord } from '../assessment/assessmentRecord';
import { assessmentData, tapsOnEveryTarget } from '../assessment/testData';
import { isRoundRunning } from '../lib/roundActivity';
import { reportStorageIssue } from '../lib/storageIssues';
import { storageEnv, type StorageEnv } from '../accounts/testing/storageEnv';
import { COLOR_SETTINGS_KEY } from '../games/color/colorSettingsStorage';
import { restoreGameLoader, setGameLoader } from './gameRegistry';
import { prescriptionKey } from './prescriptionStore';
import type { Prescription } from './prescriptions';
import RhythmApp from './RhythmApp';
import { PLAY_MODE_KEY, SELECTED_PARTICIPANT_KEY, SMART_TEMPO_KEY } from './rootSettings';
import { authCache, dataCache, participant, storedData, student, teacher } from './testing/appFixtures';
import FakeBeatGame from './testing/FakeBeatGame';
import { record } from '../records/testing/testRecords';
import type { SessionRecord } from '../records/trainingTypes';

vi.mock('../assessment/RhythmAssessment', () => import('./testing/FakeAssessment'));

// Each password hash runs 310000 PBKDF2 rounds; under a loaded machine that takes seconds.
vi.setConfig({ testTimeout: 30_000 });
configure({ asyncUtilTimeout: 10_000 });


let env: StorageEnv;
beforeEach(() => {
  window.scrollTo = vi.fn();
  setGameLoader('beatHit', async () => ({ default: FakeBeatGame }));
});
afterEach(() => {
  env.dispose();
  setGameLoader('beatHit', undefined);
});

const signedIn = (account = teacher, accounts = [teacher]) => authCache({ accounts, currentAccountId: account.id });
const homeReady = () => screen.findByRole('heading', { name: '让动作跟上节拍' });
const topSelect = () => screen.getByRole('combobox', { name: '当前训练对象' });

describe('gates', () => {
  it('first start: loading, agreement, registration, then the members view of a new administrator', async () => {
    env = storageEnv({ shell: false });
    render(<RhythmApp />);
    expect(screen.getByText('正在读取账号和节奏训练数据…')).toHaveClass('rhythm-app-loading');
    await userEvent.click(await screen.findByRole('checkbox'));
    await userEvent.click(screen.getByRole('button', { name: '同意并开始' }));
    await userEvent.click(screen.getByRole('button', { name: '注册' }));
    await userEvent.type(screen.getByLabelText('姓名或昵称'), '王老师');
    await userEvent.type(screen.getByLabelText('手机号码'), '13800000001');
    await userEvent.type(screen.getByLabelText('登录密码'), '12345678');
    await userEvent.type(screen.getByLabelText('确认密码'), '12345678');
    await userEvent.click(screen.getByRole('button', { name: '注册并登录' }));
    expect(await screen.findByRole('heading', { name: '建立训练对象' })).toBeInTheDocument();
    const header = screen.getByRole('banner');
    expect(within(header).getByText('管理员')).toBeInTheDocument();
    expect(within(header).getByRole('button', { name: '节拍评估' })).toBeDisabled();
    expect(within(header).getByRole('combobox')).toBeDisabled();
    await userEvent.click(within(header).getByRole('button', { name: '账号管理' }));
    expect(await screen.findByRole('heading', { name: '账号管理' })).toBeInTheDocument();
  });

  it('creates, selects and remembers a participant; sign-out and sign-in restore the selection', async () => {
    env = storageEnv({ shell: false, cache: signedIn() });
    const view = render(<RhythmApp />);
    await userEvent.type(await screen.findByRole('textbox', { name: '姓名' }), '小红');
    await userEvent.click(screen.getByRole('radio', { name: '女' }));
    await userEvent.click(screen.getByRole('button', { name: '保存并开始训练' }));
    await homeReady();
    const [created] = storedData(env.storage, 't').participants;
    expect(created).toMatchObject({ name: '小红', gender: 'female', accountId: 't' });
    expect(env.storage.getItem(SELECTED_PARTICIPANT_KEY)).toBe(created.id);
    expect(topSelect()).toHaveValue(created.id);
    expect(screen.getByText('v0.159.0')).toHaveClass('app-version-badge');

    await userEvent.click(screen.getByLabelText('菜单'));
    await userEvent.click(screen.getByRole('button', { name: '退出登录 · 王老师' }));
    expect(await screen.findByRole('button', { name: '进入Tempovia' })).toBeInTheDocument();
    expect(env.storage.getItem(SELECTED_PARTICIPANT_KEY)).toBe(created.id);
    view.unmount();

    env.storage.setItem('corvina-auth-v1', JSON.stringify({ accounts: [teacher], currentAccountId: 't' }));
    render(<RhythmApp />);
    await homeReady();
    expect(topSelect()).toHaveValue(created.id);
  });

  it('shows storage issues in the banner until closed, also one reported while loading', async () => {
    env = storageEnv({ shell: false, cache: signedIn() });
    render(<RhythmApp />);
    act(() => {
      reportStorageIssue('浏览器恢复缓存无法读取，当前显示的数据可能不完整。');
    });
    const banner = await screen.findByRole('alert');
    expect(banner).toHaveClass('rhythm-storage-issue');
    expect(banner).toHaveTextContent('数据保存提醒浏览器恢复缓存无法读取，当前显示的数据可能不完整。');
    await userEvent.click(within(banner).getByRole('button', { name: '关闭' }));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('keeps the user signed in when sign-out cannot be saved, and shows why', async () => {
    env = storageEnv({
      shell: true,
      files: { 'corvina-auth.json': JSON.stringify({ auth: { accounts: [teacher], currentAccountId: 't' } }) },
      cache: { 'cv-rhythm-agreement': '1' },
    });
    render(<RhythmApp />);
    const header = await screen.findByRole('banner');
    env.plugin!.failures.set('save', 'No space left on device');
    await userEvent.click(within(header).getByRole('button', { name: '退出登录' }));
    expect(await screen.findByText('账号数据文件保存失败，当前修改只保留在浏览器恢复缓存中。')).toBeInTheDocument();
    expect(within(screen.getByRole('banner')).getByText('王老师')).toBeInTheDocument();
  });
});

describe('participants at load', () => {
  it('gives a student without participants one named after the account, and selects it', async () => {
    env = storageEnv({ shell: false, cache: signedIn(student, [teacher, student]) });
    render(<RhythmApp />);
    await homeReady();
    const [auto] = storedData(env.storage, 's').participants;
    expect(auto).toMatchObject({ name: '小明', gender: 'unspecified', accountId: 's' });
    expect(auto).not.toHaveProperty('birthDate');
    expect(topSelect()).toHaveValue(auto.id);
  });

  it('still opens when the automatic participant cannot be stored, and says why', async () => {
    env = storageEnv({ shell: false, cache: signedIn(student, [teacher, student]) });
    env.storage.setQuota(env.storage.getItem('corvina-auth-v1')!.length + 200);
    render(<RhythmApp />);
    await homeReady();
    expect(topSelect()).toHaveDisplayValue('小明');
    expect(screen.getByRole('alert')).toHaveTextContent('浏览器恢复缓存写入失败，请检查本机存储空间。');
  });

  it.each([
    ['an archived participant', 'p1'],
    ['an unknown participant', 'gone'],
  ])('a stored selection of %s falls back to the first active one', async (_name, stored) => {
    env = storageEnv({
      shell: false,
      cache: {
        ...signedIn(),
        ...dataCache('t', [participant('p1', '甲', 't', { archived: true }), participant('p2', '乙', 't'), participant('p3', '丙', 't')]),
        [SELECTED_PARTICIPANT_KEY]: stored,
      },
    });
    render(<RhythmApp />);
    await homeReady();
    expect(topSelect()).toHaveValue('p2');
    expect(within(topSelect()).queryByText(/甲/)).toBeNull();
    expect(env.storage.getItem(SELECTED_PARTICIPANT_KEY)).toBe('p2');
  });

  it('an administrator sees every account’s participants', async () => {
    env = storageEnv({
      shell: false,
      cache: { ...signedIn(teacher, [teacher, student]), ...dataCache('t', [participant('p1', '甲', 't')]), ...dataCache('s', [participant('p9', '乙', 's')]) },
    });
    render(<RhythmApp />);
    await homeReady();
    expect(within(topSelect()).getAllByRole('option').map((o) => o.textContent)).toEqual(['甲', '乙']);
  });
});

describe('starting a round', () => {
  const freeRound = record({ participantId: 'p1', bpm: 72, startLevel: 1, startedAt: '2026-03-01T08:00:00.000Z' });
  const levelRound = record({ participantId: 'p1', bpm: 96, startLevel: 3, rhythmLevel: 10, startedAt: '2026-03-09T08:00:00.000Z' });

  function setUp(extra: Record<string, string> = {}, sessions = [freeRound, levelRound]) {
    env = storageEnv({ shell: false, cache: { ...signedIn(), ...dataCache('t', [participant('p1', '甲', 't'), participant('p2', '乙', 't')], sessions), ...extra } });
    render(<RhythmApp />);
  }

  it('free mode starts from the latest free round of the task, and the stored round carries the save-time fields', async () => {
    setUp({ [PLAY_MODE_KEY]: 'free', [SMART_TEMPO_KEY]: 'off' });
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /节拍命中/ }));
    expect(screen.getByRole('button', { name: '初级' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('slider', { name: '节拍速度' })).toHaveValue('72');
    await userEvent.click(screen.getByRole('button', { name: '30 秒' }));
    await userEvent.click(screen.getByRole('button', { name: '开始训练' }));
    expect(await screen.findByText('game level 1 at 72 BPM for 30 s')).toBeInTheDocument();
    expect(isRoundRunning()).toBe(true);
    await userEvent.click(screen.getByRole('button', { name: 'finish round' }));
    expect(await screen.findByRole('heading', { name: '甲 · 节拍命中' })).toBeInTheDocument();
    expect(isRoundRunning()).toBe(false);
    const saved = storedData(env.storage, 't').sessions[0];
    expect(saved).toMatchObject({ task: 'rhythm', participantId: 'p1', bpm: 72, startLevel: 1, configuredDurationSeconds: 30 });
    expect(saved).toMatchObject({ recordKind: 'participant', appVersion: '0.159.0', timingToleranceMs: 150, buttonLatencyMs: 39 });
    expect(saved).not.toHaveProperty('rhythmLevel');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('without a free round of the task the tempo stays and the level is 2', async () => {
    setUp({ [PLAY_MODE_KEY]: 'free' }, [levelRound]);
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /节拍命中/ }));
    expect(screen.getByRole('button', { name: '中级' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('slider', { name: '节拍速度' })).toHaveValue('54');
  });

  it('level mode plays the level’s own values and stores the level; the mode is remembered', async () => {
    setUp();
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /节拍命中/ }));
    expect(screen.queryByRole('slider', { name: '节拍速度' })).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: '开始第 1 关' }));
    expect(await screen.findByText('game level 1 at 54 BPM for 30 s')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'finish round' }));
    await screen.findByText('第 1 关 · 过关');
    expect(storedData(env.storage, 't').sessions[0]).toMatchObject({ rhythmLevel: 1, bpm: 54, startLevel: 1 });

    await userEvent.click(screen.getByRole('button', { name: '下一关 · 第 2 关' }));
    expect(await screen.findByText('game level 1 at 60 BPM for 30 s')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'leave round' }));
    await userEvent.click(screen.getByRole('button', { name: '自由练习' }));
    expect(env.storage.getItem(PLAY_MODE_KEY)).toBe('free');
  });

  it('a failed save still opens the result, with the warning and without the next level', async () => {
    setUp();
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /节拍命中/ }));
    await userEvent.click(screen.getByRole('button', { name: '开始第 1 关' }));
    await screen.findByText(/game level/);
    env.storage.setQuota(0);
    await userEvent.click(screen.getByRole('button', { name: 'finish round' }));
    expect(await screen.findByText('本次记录还没有写入主数据文件，请不要退出 App，并重新完成一次训练。')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /下一关/ })).toBeNull();
    expect(screen.getByText('浏览器恢复缓存写入失败，请检查本机存储空间。')).toBeInTheDocument();
  });

  it('a round without a single trial is not saved, and the user is told so', async () => {
    setUp({ [PLAY_MODE_KEY]: 'free' }, []);
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /节拍命中/ }));
    await userEvent.click(screen.getByRole('button', { name: '开始训练' }));
    await userEvent.click(await screen.findByRole('button', { name: 'finish without a beat' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('本轮没有记录到任何一拍，成绩没有保存。');
    expect(storedData(env.storage, 't').sessions).toEqual([]);
    expect(screen.queryByText('第一次训练')).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: '返回' }));
    expect(await screen.findByRole('button', { name: '开始训练' })).toBeInTheDocument();
  });

  it('two rounds saved at once are both kept', async () => {
    setUp({ [PLAY_MODE_KEY]: 'free' }, []);
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /节拍命中/ }));
    await userEvent.click(screen.getByRole('button', { name: '开始训练' }));
    await userEvent.click(await screen.findByRole('button', { name: 'finish twice' }));
    await screen.findByRole('heading', { name: '甲 · 节拍命中' });
    await vi.waitFor(() => expect(storedData(env.storage, 't').sessions).toHaveLength(2));
    expect(storedData(env.storage, 't').sessions.map((s) => s.trials[0].id).sort()).toEqual(['trial-1', 'trial-2']);
  });

  it('choosing another participant on the result view returns home', async () => {
    setUp({ [PLAY_MODE_KEY]: 'free' });
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /节拍命中/ }));
    await userEvent.click(screen.getByRole('button', { name: '开始训练' }));
    await userEvent.click(await screen.findByRole('button', { name: 'finish round' }));
    await screen.findByRole('heading', { name: '甲 · 节拍命中' });
    await userEvent.selectOptions(within(document.querySelector('.rhythm-app-header') as HTMLElement).getByRole('combobox'), 'p2');
    await homeReady();
    expect(env.storage.getItem(SELECTED_PARTICIPANT_KEY)).toBe('p2');
  });

  it('a game that fails to load shows a message and the way home instead of a blank window', async () => {
    const failing = vi.spyOn(console, 'error').mockImplementation(() => {});
    setGameLoader('beatHit', () => Promise.reject(new Error('Failed to fetch dynamically imported module')));
    setUp({ [PLAY_MODE_KEY]: 'free' });
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /节拍命中/ }));
    await userEvent.click(screen.getByRole('button', { name: '开始训练' }));
    expect(await screen.findByText('训练场景打开失败')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '返回首页' }));
    await homeReady();
    failing.mockRestore();
  });

  it('games not yet in the program show their settings but cannot be started; the drive card stays shut', async () => {
    // fruit and drive stand for any game whose code is not part of the program
    setGameLoader('drive', undefined);
    setGameLoader('fruit', undefined);
    onTestFinished(() => {
      restoreGameLoader('drive');
      restoreGameLoader('fruit');
    });
    setUp({ [PLAY_MODE_KEY]: 'free' });
    await homeReady();
    expect(screen.getByRole('button', { name: /节奏驾车/ })).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: /切水果/ }));
    expect(screen.getByRole('button', { name: '开始训练' })).toBeDisabled();
    expect(screen.getByText('这个训练场景即将开放。')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '‹ 返回' }));
    await homeReady();
  });
});

describe('records, leaderboard and the assessment', () => {
  const steadyRun = () =>
    buildAssessmentRecord('p1', assessmentData({ taps: tapsOnEveryTarget((k) => (k % 2 ? 10 : -10)) }), '2026-03-02T08:00:00.000Z');
  const freeRound = record({ participantId: 'p1', bpm: 72, startLevel: 1, startedAt: '2026-03-01T08:00:00.000Z' });

  function setUp(sessions: SessionRecord[] = [], extra: Record<string, string> = {}) {
    env = storageEnv({ shell: false, cache: { ...signedIn(), ...dataCache('t', [participant('p1', '甲', 't')], sessions), ...extra } });
    render(<RhythmApp />);
    return homeReady();
  }
  const storedPrescription = (): Prescription | undefined => JSON.parse(env.storage.getItem(prescriptionKey) ?? '{}').p1;

  it('opens records and the leaderboard from home, and a listed assessment opens its report', async () => {
    await setUp([freeRound, steadyRun()]);
    await userEvent.click(screen.getByRole('button', { name: /排行榜/ }));
    expect(await screen.findByRole('heading', { name: '排行榜' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '‹ 返回' }));
    await userEvent.click(await screen.findByRole('button', { name: /训练记录/ }));
    expect(await screen.findByRole('heading', { name: '训练记录' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('tab', { name: '评估 1' }));
    await userEvent.click(within(screen.getByRole('tabpanel')).getByRole('button', { name: /节拍评估/ }));
    expect(await screen.findByText('节拍评估报告')).toBeInTheDocument();
    expect(document.querySelector('.rhythm-app-shell')).toHaveClass('rhythm-report-active');
    expect(screen.queryByText('记录尚未保存到本机')).toBeNull();

    await userEvent.click(screen.getByRole('button', { name: '再测一次' }));
    expect(await screen.findByText(/assessing 甲 .*, last run by keyboard/)).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'leave assessment' }));
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /训练记录/ }));
    await userEvent.click(await screen.findByRole('button', { name: '排行榜 ›' }));
    expect(await screen.findByRole('heading', { name: '排行榜' })).toBeInTheDocument();
  });

  it('starts every view at the top of the window', async () => {
    await setUp([freeRound]);
    const original = Object.getOwnPropertyDescriptor(window, 'scrollY');
    const scrolled = (y: number) => Object.defineProperty(window, 'scrollY', { value: y, configurable: true });
    try {
      scrolled(600);
      await userEvent.click(screen.getByRole('button', { name: /训练记录/ }));
      expect(await screen.findByRole('heading', { name: '训练记录' })).toBeInTheDocument();
      expect(window.scrollTo).toHaveBeenLastCalledWith(0, 0);
      vi.mocked(window.scrollTo).mockClear();
      await userEvent.click(screen.getByRole('button', { name: '‹ 返回' }));
      await homeReady();
      expect(window.scrollTo).toHaveBeenLastCalledWith(0, 0);
    } finally {
      if (original) Object.defineProperty(window, 'scrollY', original);
    }
  });

  it('saves a finished assessment with its own fields, shows the report and hands its profile to a prescription on home', async () => {
    await setUp([freeRound]);
    await userEvent.click(screen.getByRole('button', { name: '开始节拍评估' }));
    await userEvent.click(await screen.findByRole('button', { name: 'complete assessment' }));
    expect(await screen.findByText('节拍评估报告')).toBeInTheDocument();
    const saved = storedData(env.storage, 't').sessions[0];
    expect(saved).toMatchObject({ participantId: 'p1', protocolVersion: 'rhythm-assessment-v1', recordKind: 'participant', timingToleranceMs: 100 });
    expect(saved).not.toHaveProperty('buttonLatencyMs');

    await userEvent.click(screen.getByRole('button', { name: '生成训练处方' }));
    await homeReady();
    expect(storedPrescription()).toMatchObject({ participantId: 'p1', type: 'steady' });
    const box = screen.getByRole('region', { name: '今日处方' });
    expect(box).toHaveTextContent('0/3');
    expect(within(box).getAllByRole('button').map((b) => b.textContent)).toEqual(['1足球射门', '2彩弹射击', '3投篮', '复测']);
  });

  it('a failed assessment save keeps the report open and saves again on request', async () => {
    env = storageEnv({
      shell: true,
      files: { 'corvina-auth.json': JSON.stringify({ auth: { accounts: [teacher], currentAccountId: 't' } }) },
      cache: { ...dataCache('t', [participant('p1', '甲', 't')]), 'cv-rhythm-agreement': '1' },
    });
    render(<RhythmApp />);
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: '开始节拍评估' }));
    await screen.findByRole('button', { name: 'complete assessment' });
    env.training!.failures.set('append_training_session', 'No space left on device');
    await userEvent.click(screen.getByRole('button', { name: 'complete assessment' }));
    expect(await screen.findByText('记录尚未保存到本机')).toBeInTheDocument();
    // Still full: saving again fails and the warning stays.
    await userEvent.click(screen.getByRole('button', { name: '重试保存' }));
    // The reload tries to put the cached record back, then the save tries again.
    await vi.waitFor(() => expect(env.training!.callsOf('append_training_session')).toBe(3));
    expect(screen.getByText('记录尚未保存到本机')).toBeInTheDocument();
    expect(env.training!.sessionsOf('t')).toEqual([]);
    env.training!.failures.delete('append_training_session');
    await userEvent.click(screen.getByRole('button', { name: '重试保存' }));
    await vi.waitFor(() => expect(env.training!.sessionsOf('t').map((s) => s.protocolVersion)).toEqual(['rhythm-assessment-v1']));
    await vi.waitFor(() => expect(screen.queryByText('记录尚未保存到本机')).toBeNull());
    expect(screen.getByText('节拍评估报告')).toBeInTheDocument();
  });
});

describe('prescriptions', () => {
  const now = new Date(2026, 2, 10, 12, 0, 0);
  const prescription: Prescription = {
    participantId: 'p1',
    type: 'steady',
    createdAt: new Date(2026, 2, 10, 11, 0, 0).toISOString(),
    items: [
      { task: 'rhythm', bpm: 72, level: 3, seconds: 60, why: '提速后保持稳准' },
      { task: 'rhythmDrum', bpm: 72, level: 3, seconds: 60, why: '固定节律重复' },
      { task: 'rhythmFruit', bpm: 72, level: 3, seconds: 60, why: '有画面引导' },
    ],
    basis: { medianMs: -20, sdMs: 12, missRate: 0, band: 'adult', predicted: 100 },
  };

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(now);
  });
  afterEach(() => vi.useRealTimers());

  /** Opens home for participant 甲 with the stored prescription (as stored: it may be damaged). */
  function homeWithPrescription(stored: unknown) {
    env = storageEnv({
      shell: false,
      cache: { ...signedIn(), ...dataCache('t', [participant('p1', '甲', 't')]), [prescriptionKey]: JSON.stringify({ p1: stored }) },
    });
    render(<RhythmApp />);
    return homeReady();
  }

  it('an item opens its game in free play with the prescribed settings, and a round played so moves it on', async () => {
    await homeWithPrescription(prescription);
    const box = screen.getByRole('region', { name: '今日处方' });
    expect(box).toHaveTextContent('0/3');
    await userEvent.click(within(box).getByRole('button', { name: /节拍命中/ }));
    expect(env.storage.getItem(PLAY_MODE_KEY)).toBe('free');
    expect(screen.getByRole('slider', { name: '节拍速度' })).toHaveValue('72');
    expect(screen.getByRole('button', { name: '高级' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('button', { name: '60 秒' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByText('训练处方：提速后保持稳准 · 评估多数提前 20 毫秒 · 判定 ±80 毫秒 · 72 BPM')).toBeInTheDocument();

    await userEvent.click(screen.getByRole('button', { name: '开始训练' }));
    await userEvent.click(await screen.findByRole('button', { name: 'finish round' }));
    await screen.findByRole('heading', { name: '甲 · 节拍命中' });
    const stored = JSON.parse(env.storage.getItem(prescriptionKey)!).p1 as Prescription;
    expect(stored.items[0]).toMatchObject({ bpm: 78, level: 3, lastAccuracy: 100 });
    expect(stored.items.slice(1)).toEqual(prescription.items.slice(1));

    await userEvent.click(screen.getByRole('button', { name: /Tempovia/ }));
    await homeReady();
    expect(screen.getByRole('region', { name: '今日处方' })).toHaveTextContent('1/3');
  });

  it('an assessment neither moves an item on nor marks it done today', async () => {
    const measured = { ...prescription, items: [{ ...prescription.items[0], bpm: 54, level: 2 }, ...prescription.items.slice(1)] };
    await homeWithPrescription(measured);
    await userEvent.click(screen.getByRole('button', { name: '开始节拍评估' }));
    await userEvent.click(await screen.findByRole('button', { name: 'complete assessment' }));
    await screen.findByText('节拍评估报告');
    expect(storedData(env.storage, 't').sessions[0]).toMatchObject({ task: 'rhythm', bpm: 54, protocolVersion: 'rhythm-assessment-v1' });
    expect(JSON.parse(env.storage.getItem(prescriptionKey)!).p1).toEqual(measured);
    await userEvent.click(screen.getByRole('button', { name: '返回首页' }));
    await homeReady();
    const box = screen.getByRole('region', { name: '今日处方' });
    expect(box).toHaveTextContent('0/3');
    expect(within(box).queryByText('✓')).toBeNull();
  });

  it('a stored prescription with damaged items still opens home, showing the sound items', async () => {
    const damaged = { ...prescription, items: [null, ...prescription.items.slice(1), { task: 'rhythm' }] };
    await homeWithPrescription(damaged);
    const box = screen.getByRole('region', { name: '今日处方' });
    expect(box).toHaveTextContent('0/2');
    expect(within(box).getAllByRole('button').map((b) => b.textContent)).toEqual(['1节奏鼓阵', '2切水果', '复测']);
  });

  it('shows a prescription only for its own participant', async () => {
    env = storageEnv({
      shell: false,
      cache: {
        ...signedIn(),
        ...dataCache('t', [participant('p1', '甲', 't'), participant('p2', '乙', 't')]),
        [prescriptionKey]: JSON.stringify({ p1: prescription }),
      },
    });
    render(<RhythmApp />);
    await homeReady();
    expect(screen.getByRole('region', { name: '今日处方' })).toBeInTheDocument();
    await userEvent.selectOptions(topSelect(), 'p2');
    expect(screen.queryByRole('region', { name: '今日处方' })).toBeNull();
  });
});

describe('home figures and older records', () => {
  it('home counts every training round as the records view does, drive rounds included, assessments not', async () => {
    const drive = record({ task: 'rhythmDrive', bpm: undefined, startLevel: 1, driveConfig: { durationSeconds: 60, difficulty: 1 }, startedAt: '2026-03-02T08:00:00.000Z' });
    const assessment = buildAssessmentRecord('p1', assessmentData({ taps: tapsOnEveryTarget(() => 0) }), '2026-03-03T08:00:00.000Z');
    env = storageEnv({
      shell: false,
      cache: { ...signedIn(), ...dataCache('t', [participant('p1', '甲', 't')], [record({ participantId: 'p1' }), drive, assessment]) },
    });
    render(<RhythmApp />);
    await homeReady();
    const homeCount = screen.getByText('累计训练').previousElementSibling?.textContent;
    await userEvent.click(screen.getByRole('button', { name: /训练记录/ }));
    await screen.findByRole('heading', { name: '训练记录' });
    expect(homeCount).toBe('2');
    expect(screen.getByText('累计训练').previousElementSibling).toHaveTextContent('2');
  });

  it('an older colour challenge without a start level is shown, and continued, at the level of its settings', async () => {
    const colourTrials = Array.from({ length: 40 }, (_, i) => ({
      id: `c${i}`, expectedAtMs: 0, tapAtMs: 0, timingErrorMs: 0, correct: true, reactionTimeMs: 0, answeredAt: '', inputSource: 'keyboard',
      shouldRespond: true, responded: true, timingTask: 'rhythm', trainingTask: 'sync',
    }));
    const legacy = record({ task: 'rhythmColor', startLevel: undefined, colorConfig: { level: 4, mode: 'inhibit', play: 'challenge', input: 'single', task: 'sync' }, trials: colourTrials });
    delete legacy.startLevel;
    env = storageEnv({
      shell: false,
      cache: { ...signedIn(), ...dataCache('t', [participant('p1', '甲', 't')], [legacy]), [COLOR_SETTINGS_KEY]: JSON.stringify({ level: 8, play: 'challenge' }) },
    });
    render(<RhythmApp />);
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /训练记录/ }));
    await userEvent.click(await screen.findByRole('tab', { name: '最近训练' }));
    await userEvent.click(within(screen.getByRole('tabpanel')).getByRole('button', { name: /毛球节拍/ }));
    expect(await screen.findByText('第 4 关 · 闯关通过')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: '进入第 5 关' }));
    await screen.findByRole('region', { name: '毛球节拍设置' });
    expect(JSON.parse(env.storage.getItem(COLOR_SETTINGS_KEY)!)).toMatchObject({ level: 5 });
  });
});

describe('colour settings', () => {
  it('start from the stored settings and are stored again after every change; invalid ones cannot start', async () => {
    env = storageEnv({
      shell: false,
      cache: { ...signedIn(), ...dataCache('t', [participant('p1', '甲', 't')]), [COLOR_SETTINGS_KEY]: JSON.stringify({ level: 3, play: 'challenge' }) },
    });
    render(<RhythmApp />);
    await homeReady();
    await userEvent.click(screen.getByRole('button', { name: /毛球节拍/ }));
    const play = screen.getByRole('group', { name: '练习方式' });
    expect(within(play).getByRole('button', { name: '逐关挑战' })).toHaveAttribute('aria-pressed', 'true');
    await userEvent.click(within(play).getByRole('button', { name: '自由练习' }));
    expect(JSON.parse(env.storage.getItem(COLOR_SETTINGS_KEY)!)).toMatchObject({ level: 3, play: 'practice', difficulty: 'custom' });

    expect(screen.getByRole('button', { name: '开始训练' })).toBeEnabled();
    const [tempo] = within(screen.getByRole('region', { name: '毛球节拍设置' })).getAllByRole('spinbutton');
    await userEvent.clear(tempo);
    await userEvent.type(tempo, '300');
    expect(screen.getByRole('button', { name: '开始训练' })).toBeDisabled();
  });
});
