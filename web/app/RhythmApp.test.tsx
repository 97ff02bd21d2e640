import { act, configure, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { reportStorageIssue } from '../frame/storageIssues';
import { storageEnv, type StorageEnv } from '../frame/testing/storageEnv';
import { setGameLoader } from './gameModules';
import RhythmApp from './RhythmApp';
import { PLAY_MODE_KEY, SELECTED_PARTICIPANT_KEY, SMART_TEMPO_KEY } from './rootSettings';
import { authCache, dataCache, participant, storedData, student, teacher } from './testing/appFixtures';
import FakeBeatGame from './testing/FakeBeatGame';
import { record } from './testRecords';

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
    await userEvent.click(screen.getByRole('button', { name: 'finish round' }));
    expect(await screen.findByRole('heading', { name: '甲 · 节拍命中' })).toBeInTheDocument();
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
    // the fruit game stands for any game whose code is not part of the program
    setGameLoader('fruit', undefined);
    onTestFinished(() => setGameLoader('fruit', () => import('../games/fruit/RhythmFruitGame')));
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
