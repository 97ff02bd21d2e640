import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { INPUT_GRACE_MS } from '../../engine/inputHorizon';
import { FakeAudioContext } from '../../engine/testing/fakeAudio';
import { installFakeClock, type InstalledClock } from '../../engine/testing/fakeClock';
import { installFakeHost, type FakeHost } from '../../host/testing/fakeHost';
import type { DriveSceneProps } from './DriveScene';
import { defaultDriveSettings, type DriveSettings } from './driveSettings';
import { DRIVE_SETTINGS_KEY } from './driveSettingsStorage';
import { RhythmDriveGame, type RhythmDriveGameProps } from './RhythmDriveGame';

// The canvas scene stands aside; the test plays its part of reporting drawn cues.
const scenes: DriveSceneProps[] = [];
vi.mock('./DriveScene', () => ({
  DriveScene: (props: DriveSceneProps) => {
    scenes.push(props);
    return <div data-testid="drive-scene" data-active={props.active ?? true} />;
  },
}));

// Notes the length of every road generated; the real generator does the work.
const routes = vi.hoisted(() => ({ limits: [] as number[] }));
vi.mock('./driveRoute', async (actual) => {
  const real = await actual<typeof import('./driveRoute')>();
  return {
    ...real,
    generateDriveRoute: (...args: Parameters<typeof real.generateDriveRoute>) => (routes.limits.push(args[1]), real.generateDriveRoute(...args)),
  };
});

let installed: InstalledClock;
let host: FakeHost | undefined;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
  vi.setSystemTime(new Date('2024-05-01T10:00:00Z'));
  installed = installFakeClock();
  scenes.length = 0;
});
afterEach(() => {
  host?.uninstall();
  host = undefined;
  installed.restore();
  localStorage.clear();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const flush = () =>
  act(async () => {
    for (let i = 0; i < 6; i += 1) await Promise.resolve();
  });

function stored(settings: Partial<DriveSettings>) {
  localStorage.setItem(DRIVE_SETTINGS_KEY, JSON.stringify({ ...defaultDriveSettings, route: 'fixed', ...settings }));
}

async function setup(props: Partial<RhythmDriveGameProps> = {}) {
  const finish = vi.fn();
  const cancel = vi.fn();
  const view = render(<RhythmDriveGame finish={finish} cancel={cancel} {...props} />);
  const root = () => view.container.querySelector('.drive-game') as HTMLElement;
  const data = (name: string) => root().getAttribute(`data-${name}`);
  /** Moves the page clock in frames of `step` ms, the system clock alongside. */
  const run = (ms: number, step = 16) =>
    act(() => {
      const end = installed.clock.now + ms;
      while (installed.clock.now < end) {
        const d = Math.min(step, end - installed.clock.now);
        vi.advanceTimersByTime(d);
        installed.clock.tick(d);
      }
    });
  const start = async () => {
    fireEvent.click(screen.getByRole('button', { name: '开始驾车 →' }));
    await flush();
  };
  const activeScene = () => scenes.filter((p) => p.active).at(-1);
  return { ...view, finish, cancel, data, run, start, activeScene };
}

const clickStarts = () => FakeAudioContext.last.oscillators().map((o) => Math.round((o.startTime ?? 0) * 1000));

describe('RhythmDriveGame run clock', () => {
  it('counts in the rhythm task with three clicks and starts the metronome at run time 0', async () => {
    stored({ task: 'rhythm' });
    const game = await setup();
    await game.start();
    expect(game.data('countdown')).toBe('3');
    expect(FakeAudioContext.last.options).toEqual({ latencyHint: 'interactive' });
    game.run(1400);
    expect(game.data('countdown')).toBe('2');
    game.run(1900);
    // clicks go on the clock one look-ahead (3 s) before they sound
    expect(clickStarts()).toEqual([300, 1300, 2300, 3300, 4300, 5300]);
    expect(game.data('countdown')).toBe('0');
    game.run(1000);
    expect(clickStarts()).toEqual([300, 1300, 2300, 3300, 4300, 5300, 6300]);
    expect(FakeAudioContext.last.oscillators()[0].gainNode?.gain.events[0].value).toBeCloseTo(0.0315);
    expect(FakeAudioContext.last.oscillators()[3].gainNode?.gain.events[0].value).toBeCloseTo(0.045);
    expect(screen.getByText('在换道线跟鼓点换道 · 60 BPM')).toBeInTheDocument();
  });

  // A frame's stamp is when the frame began, some ms before its callback runs.
  it.each([0, 8, 16])('places its clicks by the page clock, not by a frame stamp %i ms old', async (lag) => {
    const g = globalThis as unknown as Record<string, unknown>;
    g.requestAnimationFrame = (callback: FrameRequestCallback) =>
      installed.clock.requestFrame(() => callback(installed.clock.now - lag));
    stored({ task: 'rhythm' });
    const game = await setup();
    await game.start();
    game.run(4400);
    expect(clickStarts().slice(0, 5)).toEqual([300, 1300, 2300, 3300, 4300]);
  });

  it('lengthens the lead-in by a pause and takes startedAt when driving begins', async () => {
    const game = await setup();
    await game.start();
    game.run(1000);
    act(() => {
      fireEvent.keyDown(window, { key: 'Escape' });
    });
    expect(game.data('paused')).toBe('true');
    expect(screen.getByRole('dialog', { name: '已暂停' })).toBeInTheDocument();
    game.run(10000);
    fireEvent.click(screen.getByRole('button', { name: '继续驾车' }));
    game.run(1900);
    expect(game.data('countdown')).toBe('1');
    game.run(200);
    expect(game.data('countdown')).toBe('0');
    fireEvent.click(screen.getByRole('button', { name: '■ 结束训练' }));
    const [, startedAt, , stats] = game.finish.mock.calls[0];
    expect(Date.parse(startedAt) - Date.parse('2024-05-01T10:00:00Z')).toBeGreaterThanOrEqual(13000);
    expect(stats).toMatchObject({ endReason: 'stopped' });
  });

  it('schedules again a count-in click that a pause silenced before it sounded', async () => {
    stored({ task: 'rhythm' });
    const game = await setup();
    await game.start();
    game.run(1250); // the second click (1300) and those after it are scheduled, not yet sounded
    expect(clickStarts()).toEqual([300, 1300, 2300, 3300]);
    act(() => {
      fireEvent.keyDown(window, { key: 'Escape' });
    });
    game.run(5000);
    fireEvent.click(screen.getByRole('button', { name: '继续驾车' }));
    game.run(2200);
    // the silenced click was stopped by the pause, besides its own end
    expect(FakeAudioContext.last.oscillators()[1].stopCalls).toBe(2);
    const after = clickStarts().slice(4, 7);
    expect(after[1] - after[0]).toBe(1000);
    expect(after[2] - after[1]).toBe(1000);
    expect(after[0]).toBeGreaterThan(6250);
  });

  it('builds the run’s goal from the road once, not on every frame', async () => {
    stored({ task: 'rhythm', durationSeconds: 60 });
    const game = await setup();
    await game.start();
    game.run(3500);
    routes.limits.length = 0;
    game.run(5000);
    // the session extends its road a second at a time; the whole 60 s road is never built again
    expect(routes.limits).not.toContain(60_000);
    expect(screen.getByText(/本局目标/)).toBeInTheDocument();
  });

  it('pauses itself on a long stall without counting it', async () => {
    const game = await setup();
    await game.start();
    game.run(4000);
    const before = Number(game.data('elapsed-ms'));
    act(() => installed.clock.tick(700));
    expect(game.data('paused')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: '▶ 继续' }));
    game.run(100);
    expect(Number(game.data('elapsed-ms'))).toBeLessThan(before + 200);
  });

  it('pauses on a 130 ms stall in the rapid challenge', async () => {
    stored({ difficulty: 3 });
    const game = await setup();
    await game.start();
    game.run(3500);
    act(() => installed.clock.tick(130));
    expect(game.data('paused')).toBe('true');
  });

  it('completes a 60 s run and hands back every trial once', async () => {
    stored({});
    const game = await setup();
    await game.start();
    game.run(64000, 100);
    expect(game.finish).toHaveBeenCalledTimes(1);
    const [trials, startedAt, settings, stats] = game.finish.mock.calls[0];
    expect(stats).toEqual({ elapsedMs: 60000, totalTaps: 0, distance: Math.round((60000 / 7000) * 100), endReason: 'completed', maxLevel: 1 });
    expect(trials).toHaveLength(11);
    expect(settings).toMatchObject({ seed: 271828, route: 'fixed' });
    expect(startedAt).toBe('2024-05-01T10:00:03.000Z');
    expect(JSON.parse(localStorage.getItem(DRIVE_SETTINGS_KEY) ?? '{}')).toMatchObject({ route: 'fixed' });
  });

  it('ends at the third collision with the last chance gone', async () => {
    stored({ task: 'rhythm', difficulty: 2, mode: 'hands', bpm: 100 });
    const game = await setup();
    await game.start();
    // Lead-in 2100 ms; the first barrier in the car's lane arrives at run time 10600, judged once taps have surely arrived.
    game.run(2100 + 10600 + INPUT_GRACE_MS + 60, 50);
    expect(screen.getByText('碰到路障 · 剩余 2 次机会')).toBeInTheDocument();
    expect(screen.getByRole('img', { name: '剩余 2 次机会' })).toBeInTheDocument();
    expect(game.container.querySelector('.drive-crash-flash')).not.toBeNull();
    game.run(1000, 50);
    expect(screen.queryByText('碰到路障 · 剩余 2 次机会')).toBeNull();
    game.run(22000, 50);
    expect(game.finish).toHaveBeenCalledTimes(1);
    const [trials, , , stats] = game.finish.mock.calls[0];
    expect(stats).toMatchObject({ endReason: 'collisions', elapsedMs: 32200 });
    expect(trials.filter((t: { collision: boolean }) => t.collision)).toHaveLength(3);
  });
});

describe('RhythmDriveGame taps', () => {
  it('switches lanes from the screen button, once per pointer press, and from the keyboard', async () => {
    const game = await setup();
    await game.start();
    game.run(3100);
    const button = screen.getByRole('button', { name: '拍一下 · 换道' });
    // jsdom has no PointerEvent; a mouse event of that type carries the button.
    fireEvent(button, new MouseEvent('pointerdown', { bubbles: true, cancelable: true, button: 0 }));
    fireEvent.click(button, { detail: 1 });
    game.run(200);
    expect(game.data('lane-left')).toBe('1');
    fireEvent.click(button, { detail: 0 });
    game.run(200);
    expect(game.data('lane-left')).toBe('0');
    fireEvent.keyDown(window, { code: 'Space', key: ' ' });
    game.run(200);
    expect(game.data('lane-left')).toBe('1');
  });

  it('ignores taps during the count-down', async () => {
    const game = await setup();
    await game.start();
    game.run(500);
    expect(screen.getByRole('button', { name: '拍一下 · 换道' })).toBeDisabled();
    fireEvent.keyDown(window, { code: 'Space', key: ' ' });
    game.run(3000);
    expect(game.data('lane-left')).toBe('0');
  });

  it('asks to wait for the cue in the reaction task and keeps the car', async () => {
    stored({ task: 'reaction' });
    const game = await setup();
    await game.start();
    game.run(3500);
    fireEvent.keyDown(window, { code: 'Space', key: ' ' });
    game.run(100);
    expect(screen.getByText('等方向提示出现后再换道')).toBeInTheDocument();
    expect(game.data('lane-left')).toBe('0');
    expect(FakeAudioContext.last.oscillators().map((o) => o.frequency.events[0].value)).toContain(340);
  });

  it('takes the cue time from the scene and judges the reaction after it', async () => {
    stored({ task: 'reaction', durationSeconds: 60 });
    const game = await setup();
    await game.start();
    game.run(3000 + 3020);
    const scene = game.activeScene();
    expect(game.data('next-target-id')).toBe('0-0');
    let lane: number | undefined;
    act(() => {
      lane = scene?.onCueShown?.('0-0');
    });
    expect(lane).toBe(1);
    game.run(400);
    fireEvent.keyDown(window, { code: 'Space', key: ' ' });
    game.run(2000);
    fireEvent.click(screen.getByRole('button', { name: '■ 结束训练' }));
    const [trials] = game.finish.mock.calls[0];
    expect(trials[0]).toMatchObject({ correct: true, responseKind: 'hit', inputSource: 'screen' });
    expect(trials[0].reactionTimeMs).toBeGreaterThanOrEqual(390);
  });

  it('steers by the bound sensor of each hand and ignores a repeated peak', async () => {
    stored({ mode: 'hands' });
    localStorage.setItem('cv-rhythm-dual-hand-bindings', JSON.stringify({ left: 'L', right: 'R' }));
    host = installFakeHost({ connect_motion_device: () => ({ connected: false, portName: null, deviceName: null }) });
    const game = await setup();
    await game.start();
    game.run(3100);
    await flush();
    const tap = (deviceId: string, peakUs: number) =>
      act(() => host?.emit('motion-tap', { deviceId, deviceName: `band ${deviceId}`, peakUs, latencyMs: 20 }));
    tap('R', 1000);
    game.run(200);
    expect(game.data('lane-left')).toBe('1');
    tap('L', 2000);
    game.run(200);
    expect(game.data('lane-left')).toBe('0');
    tap('L', 2000);
    tap('X', 3000);
    tap('R', 3000);
    game.run(8000);
    expect(game.data('trial-count')).toBe('1');
    fireEvent.click(screen.getByRole('button', { name: '■ 结束训练' }));
    const [trials, , , stats] = game.finish.mock.calls[0];
    expect(stats.totalTaps).toBe(3);
    expect(trials[0]).toMatchObject({ inputSource: 'wrist', inputLatencyMs: 20, inputDeviceName: 'band R', hand: 'right' });
  });
});

describe('RhythmDriveGame leaving and settings', () => {
  it('leaves without a record during the count-down and saves a stopped run after it', async () => {
    const game = await setup();
    await game.start();
    game.run(1000);
    fireEvent.click(screen.getByRole('button', { name: '‹ 返回' }));
    expect(game.cancel).toHaveBeenCalledTimes(1);
    expect(game.finish).not.toHaveBeenCalled();
    game.unmount();

    const again = await setup();
    await again.start();
    again.run(5000);
    fireEvent.click(screen.getByRole('button', { name: '‹ 返回' }));
    expect(again.finish).toHaveBeenCalledTimes(1);
    expect(again.finish.mock.calls[0][3]).toMatchObject({ endReason: 'stopped' });
    expect(again.finish.mock.calls[0][3].elapsedMs).toBeGreaterThan(1900);
  });

  it('hands back an empty run stopped from a paused lead-in (the host stores nothing of it)', async () => {
    const game = await setup();
    await game.start();
    game.run(500);
    act(() => {
      window.dispatchEvent(new Event('blur'));
    });
    fireEvent.click(screen.getByRole('button', { name: '结束并保存成绩' }));
    const [trials, startedAt, , stats] = game.finish.mock.calls[0];
    expect(trials).toEqual([]);
    expect(stats).toMatchObject({ elapsedMs: 0, endReason: 'stopped', totalTaps: 0, distance: 0 });
    expect(startedAt).toBe('2024-05-01T10:00:03.000Z');
  });

  it('pauses for the dialog, locks its choices during a run and restores the state on closing', async () => {
    const game = await setup();
    await game.start();
    game.run(3500);
    fireEvent.click(screen.getByRole('button', { name: '设置' }));
    expect(game.data('paused')).toBe('true');
    const dialog = screen.getByRole('dialog', { name: '驾车设置' });
    expect(within(dialog).getByRole('button', { name: '换一条新路线' })).toBeDisabled();
    expect(within(dialog).getByText('输入设备与按键')).toBeInTheDocument();
    expect(screen.queryByRole('dialog', { name: '已暂停' })).toBeNull();
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: '驾车设置' })).toBeNull();
    expect(game.data('paused')).toBe('false');
  });

  it('replays a record with its own seed, and draws a fresh seed for a stored random route', async () => {
    const replay = await setup({ initialConfig: { ...defaultDriveSettings, seed: 99, route: 'random' } });
    expect(replay.data('seed')).toBe('99');
    replay.unmount();
    vi.spyOn(Math, 'random').mockReturnValue(0.5);
    stored({ route: 'random', seed: 5 });
    const fresh = await setup();
    expect(fresh.data('seed')).toBe('1073741824');
  });

  it('applies the ready screen choices and shows the goal', async () => {
    const game = await setup();
    fireEvent.click(screen.getByRole('button', { name: '挑战' }));
    expect(game.data('mode')).toBe('dual');
    expect(screen.getByText('路况会突然出现。看清金币和路障，马上判断是否换道。')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '按拍换道' }));
    expect(screen.getByText('双车同时通过 5 组')).toBeInTheDocument();
    fireEvent.change(screen.getByRole('spinbutton', { name: '节拍速度' }), { target: { value: '250' } });
    expect(screen.getByRole('spinbutton', { name: '节拍速度' })).toHaveValue(100);
    fireEvent.click(screen.getByRole('button', { name: '入门' }));
    expect(game.data('mode')).toBe('single');
  });
});
