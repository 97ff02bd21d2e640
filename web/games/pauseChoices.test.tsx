// Every game pauses into the kit's one dialog; this table says which choices
// each game offers there and what each choice does.
import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { PauseOverlay, type PausableRound } from '../gameKit';
import type { RhythmTrial } from '../engine';
import { installFakeClock, type InstalledClock } from '../engine/testing/fakeClock';
import { defaultColorSettings } from './color/colorModel';
import { RhythmColorGame } from './color/RhythmColorGame';
import { RhythmDriveGame } from './drive/RhythmDriveGame';
import { defaultDriveSettings } from './drive/driveSettings';
import { DRIVE_SETTINGS_KEY } from './drive/driveSettingsStorage';

vi.mock('./color/furCanvas', () => ({
  FUR_SIZE: 384,
  getFurCanvas: () => undefined,
  prepareFurCanvases: () => new Promise<void>(() => undefined),
}));
vi.mock('./drive/DriveScene', () => ({ DriveScene: () => <div data-testid="drive-scene" /> }));

let installed: InstalledClock;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  installed = installFakeClock();
});
afterEach(() => {
  installed.restore();
  localStorage.clear();
  vi.useRealTimers();
});

const flush = () =>
  act(async () => {
    for (let i = 0; i < 8; i += 1) await Promise.resolve();
  });
const run = (ms: number) =>
  act(() => {
    for (let left = ms; left > 0; left -= 16) {
      vi.advanceTimersByTime(Math.min(16, left));
      installed.clock.run(Math.min(16, left));
    }
  });
const escape = async () => {
  act(() => {
    fireEvent.keyDown(window, { key: 'Escape', code: 'Escape' });
  });
  await flush();
};

type Effect = 'resumes' | 'finishes' | 'cancels' | 'opens settings';

interface Played {
  finish: ReturnType<typeof vi.fn>;
  cancel: ReturnType<typeof vi.fn>;
  /** Whether the round runs again. */
  running: () => boolean;
}

interface Game {
  name: string;
  /** Mounts the game and pauses it with Escape. */
  pause: () => Promise<Played>;
  heading: string;
  choices: string[];
  effects: Record<string, Effect>;
}

async function pausedColour(playedMs: number): Promise<Played> {
  const finish = vi.fn();
  const cancel = vi.fn();
  render(
    <RhythmColorGame
      config={{ ...defaultColorSettings, replaySeed: 5 }}
      bpm={60}
      durationSeconds={10}
      soundMode="classic"
      musicVolume={100}
      effectsVolume={100}
      cancel={cancel}
      finish={finish}
    />,
  );
  fireEvent.click(screen.getByRole('button', { name: '开始练习' }));
  await flush();
  run(playedMs);
  await escape();
  return { finish, cancel, running: () => !screen.getByRole('button', { name: 'Ⅱ 暂停' }).hasAttribute('disabled') };
}

async function pausedDrive(): Promise<Played> {
  localStorage.setItem(DRIVE_SETTINGS_KEY, JSON.stringify({ ...defaultDriveSettings, route: 'fixed' }));
  const finish = vi.fn();
  const cancel = vi.fn();
  const view = render(<RhythmDriveGame finish={finish} cancel={cancel} />);
  fireEvent.click(screen.getByRole('button', { name: '开始驾车 →' }));
  await flush();
  run(4000);
  await escape();
  const root = () => view.container.querySelector('.drive-game') as HTMLElement;
  return { finish, cancel, running: () => root().dataset.paused === 'false' };
}

async function pausedEngineGame(): Promise<Played> {
  const finish = vi.fn();
  const cancel = vi.fn();
  let paused = false;
  const round = (): PausableRound => ({
    paused, pauseReason: '原因', leadIn: 0, trials: [{ correct: true } as RhythmTrial],
    pause: () => show(true), resume: async () => show(false), finishNow: finish,
  });
  const view = render(<PauseOverlay rhythm={round()} cancel={cancel} />);
  function show(next: boolean) {
    paused = next;
    view.rerender(<PauseOverlay rhythm={round()} cancel={cancel} />);
  }
  await escape();
  return { finish, cancel, running: () => !paused };
}

const games: Game[] = [
  {
    name: 'an engine game',
    pause: pausedEngineGame,
    heading: '休息一下',
    choices: ['继续训练', '结束并保存本次练习', '放弃本局并返回'],
    effects: { 继续训练: 'resumes', 结束并保存本次练习: 'finishes', 放弃本局并返回: 'cancels' },
  },
  {
    name: 'the colour game before any trial',
    pause: () => pausedColour(3400 + 650),
    heading: '练习已暂停',
    choices: ['继续练习', '放弃本轮，返回设置'],
    effects: { 继续练习: 'resumes', '放弃本轮，返回设置': 'cancels' },
  },
  {
    name: 'the colour game with judged trials',
    pause: () => pausedColour(3400 + 2500),
    heading: '练习已暂停',
    choices: ['继续练习', '结束并保存成绩', '放弃本轮，返回设置'],
    effects: { 继续练习: 'resumes', 结束并保存成绩: 'finishes', '放弃本轮，返回设置': 'cancels' },
  },
  {
    name: 'the drive game',
    pause: pausedDrive,
    heading: '已暂停',
    choices: ['继续驾车', '结束并保存成绩', '设置'],
    effects: { 继续驾车: 'resumes', 结束并保存成绩: 'finishes', 设置: 'opens settings' },
  },
];

const cases = games.flatMap((game) => game.choices.map((choice) => ({ ...game, choice, effect: game.effects[choice] })));

describe('the pause dialog of every game', () => {
  it.each(games)('$name pauses on Escape into the kit dialog with its own choices', async (game) => {
    await game.pause();
    const dialog = screen.getByRole('dialog', { name: game.heading });
    expect(dialog).toHaveClass('adventure-pause');
    expect(within(dialog).getAllByRole('button').map((b) => b.textContent)).toEqual(game.choices);
  });

  it.each(cases)('$name: "$choice" $effect', async ({ pause, heading, choice, effect }) => {
    const played = await pause();
    fireEvent.click(within(screen.getByRole('dialog', { name: heading })).getByRole('button', { name: choice }));
    await flush();
    run(700);
    expect(played.running()).toBe(effect === 'resumes');
    expect(played.finish).toHaveBeenCalledTimes(effect === 'finishes' ? 1 : 0);
    expect(played.cancel).toHaveBeenCalledTimes(effect === 'cancels' ? 1 : 0);
    expect(screen.queryByRole('dialog', { name: '驾车设置' }) !== null).toBe(effect === 'opens settings');
    if (effect === 'resumes') expect(screen.queryByRole('dialog', { name: heading })).toBeNull();
  });
});
